// The document manager of the image documents.
#include "shell/lumenade_doc_manager.h"

LumenadeDocManager::LumenadeDocManager(long flags, bool initialize)
    : wxDocManager(flags, initialize)
{
}
