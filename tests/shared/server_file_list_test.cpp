/*
 * Builds file stores from real temp folders and checks what the scan keeps, skips and logs. The
 * StoreTest fixture writes files under one root, constructs a CServerFileList on it while
 * capturing standard output, and then reads the result back by digest, by name prefix or as a full
 * listing. Files must be written before Build, since the store reflects the folder as it was
 * scanned. Two further tests use the list base class with file bytes kept, and the real server
 * process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "shared/server_file_list.h"
#include "support/child_process.h"
#include "support/digest.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;  // (digest hex, name)

// A store built from a temp folder, with what its scan logged.
class StoreTest : public testing::Test {
protected:
    std::string Root() const { return m_dir.File("store"); }
    void Write(const std::string& name, const std::string& content) const
    {
        m_dir.Write("store/" + name, content);
    }
    // The scan reports skipped files on standard output, so the capture has to surround the
    // construction. Each call replaces the previous store and log, which lets one test build
    // several times.
    void Build(const std::string& root)
    {
        testing::internal::CaptureStdout();
        m_store = std::make_unique<CServerFileList>(root.c_str());
        m_log = testing::internal::GetCapturedStdout();
    }
    void Build() { Build(Root()); }
    // Keeps the order the store delivers: by digest, and by name among files of equal content.
    // Tests that care only about names must sort or search.
    Entries Collect() const
    {
        std::vector<ServerFileEntry> raw;
        m_store->CollectEntries(&raw);
        Entries out;
        for (const ServerFileEntry& e : raw)
            out.emplace_back(HexDigest(e.pDigest), e.pszName);
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [digest, name] : Collect())
            names.push_back(name);
        return names;
    }
    // Turns the returned pointers into strings so that comparisons look at the text and not at
    // addresses.
    std::vector<std::string> ListByPrefix(const char* prefix) const
    {
        std::vector<const char*> raw;
        m_store->ListByPrefix(&raw, prefix);
        return std::vector<std::string>(raw.begin(), raw.end());
    }

    TempDir m_dir;
    std::unique_ptr<CServerFileList> m_store;
    std::string m_log;
};

TEST_F(StoreTest, DuplicateContentsFormOneSlotAndSendTheFirstName)
{
    Write("a.txt", "same");
    Write("b/c.txt", "same");
    Write("z.txt", "other");
    Build();

    // The two names with equal content are neighbours under one digest. Where "other" goes depends
    // on how its digest compares, so it is computed; hex text of equal length and case sorts like
    // the bytes themselves.
    Entries expected = {{Sha1Hex("same"), "a.txt"}, {Sha1Hex("same"), "b/c.txt"}};
    auto other = std::make_pair(Sha1Hex("other"), std::string("z.txt"));
    expected.insert(Sha1Hex("other") < Sha1Hex("same") ? expected.begin() : expected.end(),
                    other);
    EXPECT_EQ(Collect(), expected);

    char path[260];
    const char* name = nullptr;
    uint32_t size = 0;
    // Two files share this digest, and the lookup must settle on the first name. The size 4 is the
    // length of "same".
    ASSERT_TRUE(m_store->GetFilePath(Sha1Bytes("same").data(), path, sizeof(path), &name, &size));
    EXPECT_EQ(std::string(path), Root() + "/a.txt");
    EXPECT_STREQ(name, "a.txt");
    EXPECT_EQ(size, 4u);
    // Equal content under different names is normal and must not be reported.
    EXPECT_EQ(m_log, "");
}

TEST_F(StoreTest, OfNamesDifferingInCaseTheSmallerDigestKeepsItsName)
{
    // "Readme" sorts before "readme", so the scan meets it first; the digest
    // decides all the same.
    std::string first = "content one", second = "content two";
    Write("Readme.txt", first);
    Write("readme.TXT", second);
    Write("Same.bin", "x");
    Write("same.BIN", "x");
    Build();

    // Which file wins follows from the digests, so the expectation is computed instead of fixed.
    // The result then does not depend on the order in which a folder is read.
    bool firstWins = Sha1Hex(first) < Sha1Hex(second);
    std::string kept = firstWins ? "Readme.txt" : "readme.TXT";
    std::string dropped = firstWins ? "readme.TXT" : "Readme.txt";
    Entries entries = Collect();
    // Four files make two name clashes, and one file survives each.
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        std::make_pair(Sha1Hex(firstWins ? first : second), kept)),
              entries.end());
    // One content under two cases: the first name found stays.
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        std::make_pair(Sha1Hex("x"), std::string("Same.bin"))),
              entries.end());
    EXPECT_EQ(ListByPrefix(""), (std::vector<std::string>{"readme.txt", "same.bin"}));
    EXPECT_NE(m_log.find("[STORE] Skipping '" + dropped +
                         "': another file has the same name apart from case.\n"),
              std::string::npos)
        << m_log;
    EXPECT_NE(m_log.find("[STORE] Skipping 'same.BIN'"), std::string::npos) << m_log;

    char path[260];
    const char* name = nullptr;
    uint32_t size = 0;
    // The loser is gone entirely: its content cannot be fetched by digest either.
    EXPECT_FALSE(m_store->GetFilePath(Sha1Bytes(firstWins ? second : first).data(), path,
                                      sizeof(path), &name, &size));
}

TEST_F(StoreTest, EmptyFileIsStoredLikeAnyOther)
{
    Write("empty.dat", "");
    Build();
    // This is the SHA-1 of no bytes at all, so an empty file has a valid digest like any other.
    EXPECT_EQ(Collect(), (Entries{{"da39a3ee5e6b4b0d3255bfef95601890afd80709", "empty.dat"}}));
    char path[260];
    const char* name = nullptr;
    // Starts at a wrong value, so the 0 checked below must have been written by the lookup.
    uint32_t size = 99;
    EXPECT_TRUE(m_store->GetFilePath(Sha1Bytes("").data(), path, sizeof(path), &name, &size));
    EXPECT_EQ(size, 0u);
}

TEST_F(StoreTest, LinksToFoldersAreNotFollowedAndLinksToFilesAre)
{
    Write("sub/f.txt", "payload");
    // Both folder links lead back into the store, so a scan that followed them would go round in
    // circles or list files twice.
    fs::create_directory_symlink("..", Root() + "/sub/up");
    fs::create_directory_symlink(".", Root() + "/self");
    fs::create_symlink("sub/f.txt", Root() + "/link.txt");
    fs::create_symlink("nowhere", Root() + "/dangling");
    Build();

    // The link and its target have the same content and so share a digest, which leaves them in
    // name order here.
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.txt", "sub/f.txt"}));
    for (const char* name : {"self", "sub/up", "dangling"})
        EXPECT_NE(m_log.find(std::string("[STORE] Skipping '") + name +
                             "': not a regular file or folder (links to folders are not "
                             "followed).\n"),
                  std::string::npos)
            << m_log;
}

TEST_F(StoreTest, FifoIsSkippedWithoutBlocking)
{
    Write("a.txt", "a");
    // Opening a FIFO for reading normally waits for a writer, and none exists here. The scan must
    // recognise the type before opening, or this test would hang.
    ASSERT_EQ(mkfifo((Root() + "/pipe").c_str(), 0600), 0);
    Build();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt"}));
    EXPECT_NE(m_log.find("[STORE] Skipping 'pipe': not a regular file"), std::string::npos)
        << m_log;
}

TEST_F(StoreTest, NamesLongerThanTheNameFieldAreSkipped)
{
    std::string fits(127, 'a');
    std::string tooLong(128, 'b');
    std::string folder(60, 'd');
    // The limit counts the whole path below the root, separator included: 60 + 1 + 66 = 127 just
    // fits, and one more letter does not.
    std::string deepFits = folder + "/" + std::string(66, 'e');      // 127
    std::string deepTooLong = folder + "/" + std::string(67, 'f');   // 128
    // With its separator this folder already uses all 127 characters, so the scan can reject it
    // without looking inside; the log names the folder, not the file x.
    std::string fullFolder(126, 'g');                                // "g.../" is 127
    Write(fits, "1");
    Write(tooLong, "2");
    Write(deepFits, "3");
    Write(deepTooLong, "4");
    Write(fullFolder + "/x", "5");
    Build();

    std::vector<std::string> names = Names();
    // The listing comes in digest order, which says nothing about names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{fits, deepFits}));
    EXPECT_NE(m_log.find("[STORE] Skipping '" + tooLong +
                         "': the name is longer than 127 characters.\n"),
              std::string::npos);
    EXPECT_NE(m_log.find("[STORE] Skipping '" + deepTooLong + "'"), std::string::npos);
    EXPECT_NE(m_log.find("[STORE] Skipping '" + fullFolder +
                         "/': no name below it fits in 127 characters.\n"),
              std::string::npos)
        << m_log;
}

TEST_F(StoreTest, NamesWithBackslashesOrControlBytesAreSkipped)
{
    Write("back\\slash.txt", "1");
    Write("tab\there", "2");
    Write("bell\x07", "3");
    Write("del\x7f", "4");
    Write("bad\\dir/inner.txt", "5");
    // Its bytes lie above 0x7F and are negative where char is signed, so a careless "less than
    // space" test would take them for control characters.
    Write("ok/\xC3\xA9t\xC3\xA9.txt", "6");  // UTF-8 is fine
    Write(".hidden", "7");
    Build();

    EXPECT_EQ(Names().size(), 2u);
    EXPECT_EQ(ListByPrefix(""), (std::vector<std::string>{".hidden", "ok/\xC3\xA9t\xC3\xA9.txt"}));
    const char* reason = "': the name holds a backslash or a control character.\n";
    // Control characters appear as '?' in the log, so a file name cannot disturb the terminal or
    // forge lines. A rejected folder is shown with a trailing slash.
    for (const char* shown : {"back\\slash.txt", "tab?here", "bell?", "del?", "bad\\dir/"})
        EXPECT_NE(m_log.find(std::string("[STORE] Skipping '") + shown + reason),
                  std::string::npos)
            << shown << "\n"
            << m_log;
}

TEST_F(StoreTest, PrefixListingIsLowerCaseAndInNameOrder)
{
    Write("weapons/W100_s2_l19_Gun.7z", "w1");
    Write("weapons/deep/w101_s3_l25_a.7z", "w2");
    Write("weaponsX.txt", "x");
    Write("Alpha.txt", "a");
    Build();

    // The slash in the prefix keeps weaponsX.txt out. "deep" precedes "w100" because whole paths
    // are compared, letter by letter.
    EXPECT_EQ(ListByPrefix("weapons/"), (std::vector<std::string>{"weapons/deep/w101_s3_l25_a.7z",
                                                                  "weapons/w100_s2_l19_gun.7z"}));
    // '/' sorts before 'x', so the folder's files come ahead of weaponsx.txt.
    EXPECT_EQ(ListByPrefix(""),
              (std::vector<std::string>{"alpha.txt", "weapons/deep/w101_s3_l25_a.7z",
                                        "weapons/w100_s2_l19_gun.7z", "weaponsx.txt"}));
    EXPECT_EQ(ListByPrefix("zzz"), std::vector<std::string>{});
    // Only the prefix listing is in lower case; the entries keep the spelling found on disk.
    std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "weapons/W100_s2_l19_Gun.7z"), names.end());
}

TEST_F(StoreTest, MissingOrEmptyFolderGivesAnEmptyStoreSilently)
{
    std::vector<uint8_t> digest = Sha1Bytes("");
    // The first round has no folder at all, the second an empty one. Both must look the same from
    // outside.
    for (bool create : {false, true}) {
        if (create)
            fs::create_directories(Root());
        Build();
        EXPECT_EQ(Collect(), Entries{});
        EXPECT_EQ(ListByPrefix(""), std::vector<std::string>{});
        char path[260];
        const char* name = nullptr;
        uint32_t size = 0;
        EXPECT_FALSE(m_store->GetFilePath(digest.data(), path, sizeof(path), &name, &size));
        EXPECT_EQ(m_log, "");
    }
}

TEST_F(StoreTest, TrailingSeparatorsOfTheRootAreDropped)
{
    Write("f", "f");
    // The literal adds two slashes, a backslash and a slash; all four must go, or the joined paths
    // below would contain them.
    Build(Root() + "//\\/");
    EXPECT_EQ(std::string(m_store->GetRoot()), Root());
    char path[260];
    const char* name = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(m_store->GetFilePath(Sha1Bytes("f").data(), path, sizeof(path), &name, &size));
    EXPECT_EQ(std::string(path), Root() + "/f");
}

TEST_F(StoreTest, PathThatDoesNotFitIsRefusedNotCut)
{
    Write("file.bin", "data");
    Build();
    std::vector<uint8_t> digest = Sha1Bytes("data");
    std::string full = Root() + "/file.bin";
    // One byte more than the text, for the terminating zero. Passing one less leaves room for the
    // characters but not the terminator, which must count as too small.
    std::vector<char> path(full.size() + 1, 'Z');
    const char* name = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(m_store->GetFilePath(digest.data(), path.data(), path.size() - 1, &name, &size));
    // A refusal leaves the outputs alone: the buffer still holds its filler and the name is still
    // null.
    EXPECT_EQ(path[0], 'Z');
    EXPECT_EQ(name, nullptr);
    ASSERT_TRUE(m_store->GetFilePath(digest.data(), path.data(), path.size(), &name, &size));
    EXPECT_EQ(std::string(path.data()), full);
}

TEST_F(StoreTest, LargeFileIsHashedWholeAndItsStartUpSizeKept)
{
    std::string big;
    // The multiple of 7 repeats every 256 bytes, and the shifted term changes it every 512, so
    // neighbouring blocks differ. Losing or repeating a piece while reading would change the
    // digest.
    for (uint32_t i = 0; i < 300000; ++i)
        big.push_back(static_cast<char>(i * 7 + (i >> 9)));
    Write("big.bin", big);
    Build();
    EXPECT_EQ(Collect(), (Entries{{Sha1Hex(big), "big.bin"}}));

    // Changed on disk after start-up: the recorded size still answers.
    Write("big.bin", "short");
    uint32_t size = 0;
    ASSERT_TRUE(m_store->GetRecordedSize((Root() + "/big.bin").c_str(), &size));
    EXPECT_EQ(size, big.size());
    // An unknown name, a root joined without its separator and a path without the root must all
    // fail; only the exact full path is known.
    for (std::string path : {Root() + "/other.bin", Root() + "big.bin", std::string("big.bin")})
        EXPECT_FALSE(m_store->GetRecordedSize(path.c_str(), &size)) << path;
}

TEST_F(StoreTest, FileOf4GiBOrMoreIsSkipped)
{
    Write("small", "s");
    Write("huge", "");
    // 2^32 is one more than a 32-bit size can hold and would be cut to 0, making the file look
    // empty.
    fs::resize_file(Root() + "/huge", 1ull << 32);  // sparse: costs no disk space
    Build();
    EXPECT_EQ(Names(), (std::vector<std::string>{"small"}));
    EXPECT_NE(m_log.find("[STORE] Skipping 'huge': the file is 4 GiB or larger.\n"),
              std::string::npos)
        << m_log;
}

// The list classes serve the client too, which keeps each file's bytes and
// indexes without dropping duplicate names.
class KeepingList : public CNetFileList {
public:
    // Set after the base constructor has run but before Build, which is a separate call here and
    // so sees the flag.
    explicit KeepingList(const char* root) : CNetFileList(root) { m_bKeepData = 1; }
};

TEST(NetFileList, KeepsBytesAndFreesTheCopiesOfKnownContent)
{
    TempDir dir;
    dir.Write("r/one", "hello");
    dir.Write("r/two", "hello");
    KeepingList list(dir.File("r").c_str());
    list.Build();
    list.Build();  // a second build does nothing

    std::vector<uint8_t> digest = Sha1Bytes("hello");
    CNetFileSlot* slot = list.FindSlotByHash(digest.data());
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->GetData(), nullptr);
    // The size sets the end of the string, as file bytes carry no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slot->GetData()), slot->GetSize()), "hello");
    // One slot holds the content once and lists both names as instances.
    EXPECT_EQ(slot->GetInstances().size(), 2u);

    // Same content under a name already present: the given bytes are freed
    // (the leak checker would see them otherwise) and the name is kept twice.
    uint8_t* copy = new uint8_t[5]{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(list.AddFile(digest.data(), "ONE", copy, 5), slot);
    // The file was added after Build, so the name index is rebuilt before it is listed. The slot
    // has three instances, but "ONE" and "one" fold into a single listed name.
    list.RebuildNameIndex(false);
    EXPECT_EQ(slot->GetInstances().size(), 3u);
    std::vector<const char*> names;
    list.ListByPrefix(&names, "");
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"one", "two"}));
}

TEST(ServerStore, IsBuiltFromStoreFolderAtStartUp)
{
    TempDir dir;
    // A name the scan must reject serves as the sign that the server really read this folder,
    // found relative to its working directory.
    dir.Write("store/bad\\name.txt", "x");
    ChildProcess server;
    ASSERT_TRUE(server.Start(ServerBinary(), {}, dir.Path()));
    EXPECT_TRUE(server.WaitForOutput("[STORE] Skipping 'bad\\name.txt'", 10000)) << server.Output();
    // Waiting for the end of the start-up output keeps the signal from arriving too early. The
    // server must then end by itself with code 0.
    ASSERT_TRUE(server.WaitForOutput("Max players: 50\n\n", 10000)) << server.Output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(10000), 0);
}

}  // namespace
