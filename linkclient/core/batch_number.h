// The batch number a run submits its rows under.
#pragma once

#include <string>

namespace goods::linkclient {

// 13 characters: 3 letters "A" to "Z", then 10 digits, each drawn on its own.
std::string makeBatchNumber();

}  // namespace goods::linkclient
