#include "intake/frmUploadData.h"

namespace Filing {

void ExtractCounterRuns() {}

}  // namespace Filing
