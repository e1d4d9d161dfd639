#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brambole::test {

inline std::string readWholeFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace brambole::test
