/*
 * Draws a batch number character by character from random letters and digits, giving a text such
 * as KQZ0417263958.
 */
#include "linkclient/core/batch_number.h"

#include "common/text.h"

namespace goods::linkclient {

std::string makeBatchNumber() {
    std::string number;
    number.reserve(13);
    for (int i = 0; i < 3; ++i) number += static_cast<char>(randomInt('A', 'Z'));
    for (int i = 0; i < 10; ++i) number += static_cast<char>('0' + randomInt(0, 9));
    return number;
}

}  // namespace goods::linkclient
