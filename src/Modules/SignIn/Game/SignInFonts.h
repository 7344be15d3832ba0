#pragma once

#include "Platform/Ui/Fonts.h"

namespace pelio {

// The round display face of the game's texts.
inline QFont signInDisplayFont(double size) {
    return namedFont("FZMiaoWuS-R-GB", size);
}

} // namespace pelio
