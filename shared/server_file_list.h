// The server's content store: every file below its root, hashed once at
// start-up. Files are not kept in memory; each is read from disk again when
// it is sent. Built in the constructor and never changed afterwards, so its
// const methods may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/net_file_list.h"

// One (digest, name) pair offered to clients; both point into the store and
// stay valid for the whole run.
struct ServerFileEntry {
    const uint8_t* pDigest;
    const char* pszName;
};

class CServerFileList : public CNetFileList {
public:
    // Scans root and indexes the names; of names that differ only in case,
    // the one in the slot with the smaller digest stays.
    explicit CServerFileList(const char* root);

    // For the content with that digest: writes root + "/" + its first name
    // into path and sets *name and *size (the size recorded at start-up).
    // False, with nothing written, for an unknown digest or a path that does
    // not fit into pathSize bytes.
    bool GetFilePath(const uint8_t digest[kSha1Length], char* path, uint32_t pathSize,
                     const char** name, uint32_t* size) const;
    // The size recorded at start-up of the file at a path made by
    // GetFilePath; false for any other path.
    bool GetRecordedSize(const char* path, uint32_t* size) const;
    // Appends one entry per name, contents in digest order, names in the
    // order they were found.
    void CollectEntries(std::vector<ServerFileEntry>* out) const;

    void OnDuplicateName(const char* name) override;
};
