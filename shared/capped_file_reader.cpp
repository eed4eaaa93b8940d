/*
 * Serves one part of a file at a time, with a length that depends on the recorded size and never
 * on the disk.
 */
#include "shared/capped_file_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

unsigned int CCappedFileReader::GetFilePart(const char* filename, unsigned int startReadBytes,
                                            unsigned int numBytesToRead,
                                            void* preallocatedDestination,
                                            FileListNodeContext context)
{
    const unsigned int recorded = context.dataLength;
    // Also keeps the unsigned subtraction below from wrapping.
    if (startReadBytes >= recorded)
        return 0;
    // With 1000 bytes recorded, a request for 256 at 900 gives 100.
    const unsigned int partLength = std::min(numBytesToRead, recorded - startReadBytes);
    auto* destination = static_cast<uint8_t*>(preallocatedDestination);
    size_t read = 0;
    uint64_t size = 0;
    if (platform::File* file = platform::OpenRegularFile(filename, &size)) {
        read = platform::ReadFileAt(file, startReadBytes, destination, partLength);
        platform::CloseFile(file);
    }
    // If the file did not open, read is still 0 and the whole part is zeros.
    memset(destination + read, 0, partLength - read);
    return partLength;
}
