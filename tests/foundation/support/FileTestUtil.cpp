/*
 * Implements the helpers declared in FileTestUtil.h: whole-file binary writes and reads, a sorted
 * listing of a directory, and scratch directories made with mkdtemp. TempDirTest gives each test
 * case its own directory and removes it in TearDown.
 */
#include "support/FileTestUtil.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // directory_iterator has no set order; sorting makes listings comparable with fixed
    // expectations.
    std::sort(out.begin(), out.end());
    return out;
}

fs::path MakeTempDir(const fs::path& under)
{
    std::string tmpl = (under / "dpv-fs-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside tmpl's own buffer, so returning tmpl yields the created
    // directory's name.
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    return tmpl;
}

void TempDirTest::SetUp()
{
    std::string tmpl = (fs::temp_directory_path() / "dpv-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
}

void TempDirTest::TearDown() { fs::remove_all(dir); }
