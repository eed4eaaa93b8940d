// The lists of content files that go to a client in one pushed set. Files
// are added by reference: RakNet reads each from disk in parts while it
// sends, so the server never holds a file's bytes.
#pragma once

#include <cstdint>

namespace RakNet {
class FileList;
}

RakNet::FileList* CreateFileList();
// Adds the file at diskPath, to arrive at the client as storeName, with the
// size recorded at start-up (the reader sends exactly that many bytes).
void AddFileReference(RakNet::FileList* list, const char* diskPath, const char* storeName,
                      uint32_t size);
void DestroyFileList(RakNet::FileList* list);
