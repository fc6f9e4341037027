// A fresh temporary folder for one test, removed with everything in it afterwards. Every test
// folder (COM links, captured logs, files) is one of these.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace cassivo::testing {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "cassivo-test-") {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of a file in the folder, in the program's wide form.
    std::wstring File(const std::wstring& name) const { return (path / name).wstring(); }

    static void Write(const std::wstring& file, const std::string& bytes) {
        std::ofstream out(std::filesystem::path(file), std::ios::binary);
        out << bytes;
    }
    static std::string Read(const std::wstring& file) {
        std::ifstream in(std::filesystem::path(file), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path path;
};

} // namespace cassivo::testing
