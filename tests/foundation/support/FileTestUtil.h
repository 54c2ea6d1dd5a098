#pragma once
// Scratch directories and whole-file reads and writes for the file-system tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Writes text as the whole file, making its parent directories first.
void WriteFile(const std::filesystem::path& p, const std::string& text);
std::string ReadFile(const std::filesystem::path& p);
// File names directly in dir, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir);
// A fresh empty directory under `under`; the caller removes it.
std::filesystem::path MakeTempDir(const std::filesystem::path& under);

// Each test gets its own empty directory under the system temporary directory.
class TempDirTest : public testing::Test
{
protected:
    std::filesystem::path dir;
    void SetUp() override;
    void TearDown() override;
};
