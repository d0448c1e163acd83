#include "files/paneside.h"

#include "core/state.h"

namespace {

// In pane order: MAC_PANE is 0, PC_PANE 1.
const PaneSide *const paneSides[] = {&macSide, &pcSide};
static_assert(MAC_PANE == 0 && PC_PANE == 1);

}  // namespace

const PaneSide *treeSide = &pcSide;

const PaneSide *paneSide(int pane) { return paneSides[pane]; }
