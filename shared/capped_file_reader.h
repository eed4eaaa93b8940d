// Reads the parts of content files for RakNet's file-list transfer, on its
// file-read thread. RakNet ends a file only when the parts it read add up to
// the length it was given, so a file that shrank, grew or vanished since
// that length was recorded would never end and hold up the whole set (and a
// longer part would overrun the receiver's buffer). Each part is therefore
// exactly as long as the recorded size asks: reads stop at that size, and
// what the disk no longer holds is sent as zero bytes.
#pragma once

#include <IncrementalReadInterface.h>

class CCappedFileReader : public RakNet::IncrementalReadInterface {
public:
    // The recorded size comes in context.dataLength (AddFileReference puts
    // it there). Returns min(numBytesToRead, size - startReadBytes) bytes,
    // 0 at or past the recorded end. Opens only regular files, so it never
    // waits on a FIFO put in a file's place.
    unsigned int GetFilePart(const char* filename, unsigned int startReadBytes,
                             unsigned int numBytesToRead, void* preallocatedDestination,
                             FileListNodeContext context) override;
};
