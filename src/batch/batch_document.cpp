// A batch document: the run state of one batch window.
#include "batch/batch_document.h"

wxIMPLEMENT_DYNAMIC_CLASS(BatchDocument, wxDocument);
