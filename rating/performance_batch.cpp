// The rating form's developer batch buttons (hidden and disabled in the
// form's design; offered only where a developer enables them).
#include "rating/performance.h"

#include "rating/allpolyoutput.h"

void TfrmPerformance::Button1Click()
{
    OpenAllpolyoutput(this);
}
