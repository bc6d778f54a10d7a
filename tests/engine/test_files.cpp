// Outside data is read only from regular files: a FIFO, a folder or a device
// in place of a data file reads as a missing file, for every loader, and no
// open waits for a writer.
#include <fcntl.h>

#include "irregular_files.h"
#include "media_test_util.h"

namespace {

class FilesTest : public MediaTest {};

TEST_F(FilesTest, OnlyRegularFilesOpen) {
    TempFile regular(Bytes{1, 2, 3});
    std::string link = std::string(regular.path()) + ".link";
    ASSERT_EQ(symlink(regular.path(), link.c_str()), 0);
    for (const char* p : {regular.path(), link.c_str()}) {
        SCOPED_TRACE(p);
        FILE* f = open_regular_file(p);
        ASSERT_TRUE(f);
        uint8_t b[4];
        EXPECT_EQ(fread(b, 1, sizeof b, f), 3u);
        // A blocking descriptor again, as any stream's.
        EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
        fclose(f);
        EXPECT_EQ(is_regular_file(p), 1);
    }
    remove(link.c_str());

    IrregularFiles irregular(".dat");
    ASSERT_TRUE(irregular.ok());
    for (const IrregularFiles::File& s : irregular.files()) {
        SCOPED_TRACE(s.kind);
        EXPECT_EQ(run_in_child([&] { return open_regular_file(s.path.c_str()) ? 1 : 0; }), 0);
        EXPECT_EQ(run_in_child([&] { return is_regular_file(s.path.c_str()); }), 0);
    }
    EXPECT_EQ(open_regular_file("/nonexistent/file"), (FILE*)NULL);
    EXPECT_EQ(open_regular_file(NULL), (FILE*)NULL);
    EXPECT_EQ(is_regular_file(NULL), 0);
}

TEST_F(FilesTest, EveryLoaderTakesASpecialFileForAMissingOne) {
    struct Loader {
        const char* name;
        const char* ext;
        // 0 when the loader gave its failure result and left everything as it was.
        std::function<int(const char*)> refused;
    } loaders[] = {
        {"fpg_kind", ".fpg", [](const char* p) { return fpg_kind(p); }},
        {"load_fpg", ".fpg",
         [](const char* p) { return load_fpg(p) || resources.collection_count != 0; }},
        {"load_fnt", ".fnt",
         [](const char* p) { return load_fnt(p) || resources.font_count != 0; }},
        {"load_palette", ".pcx", [](const char* p) { return load_palette(p); }},
        {"load_palette of a map", ".map", [](const char* p) { return load_palette(p); }},
        {"load_data_file", ".dat",
         [](const char* p) {
             int32_t buf[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
             return load_data_file(p, buf, sizeof buf) || buf[0] != -1;
         }},
        {"load_sound", ".wav",
         [](const char* p) { return load_sound(p, 0) || resources.sound_count != 0; }},
    };
    for (const Loader& l : loaders) {
        IrregularFiles irregular(l.ext);
        ASSERT_TRUE(irregular.ok());
        for (const IrregularFiles::File& s : irregular.files()) {
            SCOPED_TRACE(std::string(l.name) + " of " + s.kind);
            int r = run_in_child([&] { return l.refused(s.path.c_str()); });
            EXPECT_NE(r, -1) << "the loader blocked";
            EXPECT_EQ(r, 0);
        }
    }
}

}  // namespace
