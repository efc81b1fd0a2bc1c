// For checks of an installed program with no one at the screen: with GOODS_QUIT_WHEN_SHOWN=1 in
// the environment a window ends the program as soon as it has painted itself once, exit status 0,
// and says so on standard error, naming the window's title. A script then knows which window
// opened without guessing a time.
#pragma once

class QWidget;

namespace goods::ui {

// Arranges that for window when the environment asks for it; returns whether it did.
bool quitWhenShownIfAsked(QWidget& window);

}  // namespace goods::ui
