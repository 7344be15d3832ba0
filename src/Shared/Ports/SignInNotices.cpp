#include "Shared/Ports/SignInNotices.h"

#include "Platform/Ui/View.h"

namespace pelio {

void SignInShelfTips::seedAnimationStarting(View* seed) {
    // Nobody takes the seed over: it goes.
    if (seed)
        seed->discard();
}

} // namespace pelio
