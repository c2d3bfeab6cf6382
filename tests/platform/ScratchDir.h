/*
 * Gives a test its own directory under the system's temporary path: the constructor makes it,
 * operator/ and Names build paths in it and list it, and the destructor deletes it with its
 * contents.
 */
#pragma once
// A fresh directory that goes with the test.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class CScratchDir {
public:
    CScratchDir()
    {
        std::string name = (std::filesystem::temp_directory_path() / "corvala-platform-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so name holds the real path afterwards; on
        // failure m_path is empty.
        m_path = ::mkdtemp(name.data()) ? std::filesystem::path(name) : std::filesystem::path();
    }
    ~CScratchDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& strLeaf) const { return (m_path / strLeaf).string(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, and tests compare the list with a literal one.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};
