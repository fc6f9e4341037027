// The ports present for the POSIX serial port: the links comN of $CASSIVO_COM_DIR (a pty in tests).
#include "link/present_ports.h"

#include "platform/text.h"

#include <cstdlib>
#include <filesystem>

namespace cassivo {

std::vector<std::wstring> PresentPortNames() {
    std::vector<std::wstring> names;
    const char* folder = std::getenv("CASSIVO_COM_DIR");
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder && *folder ? folder : "/dev/cassivo", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("com"))
            names.push_back(L"COM" + Utf8ToWide(name.substr(3)));
    }
    return names;
}

} // namespace cassivo
