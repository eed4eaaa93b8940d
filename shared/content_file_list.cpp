#include "shared/content_file_list.h"

#include <FileList.h>

RakNet::FileList* CreateFileList() { return RakNet::FileList::GetInstance(); }

void AddFileReference(RakNet::FileList* list, const char* diskPath, const char* storeName,
                      uint32_t size)
{
    // The context's fields on the wire stay zero; its local data length
    // tells the reader the recorded size.
    FileListNodeContext context(0, 0, 0, 0);
    context.dataLength = size;
    list->AddFile(storeName, diskPath, nullptr, size, size, context, true, false);
}

void DestroyFileList(RakNet::FileList* list) { RakNet::FileList::DestroyInstance(list); }
