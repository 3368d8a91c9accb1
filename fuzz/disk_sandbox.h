#ifndef FUZZ_DISK_SANDBOX_H
#define FUZZ_DISK_SANDBOX_H

// For the targets that read an input back from the disk, as the program
// reads an earlier file: a temporary folder of the process's own, made once
// and removed when the process ends, and a file written in it.

#include "fuzz_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

inline std::filesystem::path& SandboxFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// Makes the folder, named for the target and this process; call once, from
// LLVMFuzzerInitialize.
inline void MakeSandbox(const char* target)
{
    SandboxFolder() = std::filesystem::temp_directory_path() / (std::string("bw-") + target + "-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(SandboxFolder());
    atexit([] {
        std::error_code error;
        std::filesystem::remove_all(SandboxFolder(), error);
    });
}

// The file name of the folder, holding bytes.
inline std::filesystem::path WriteSandboxFile(const char* name, const std::string& bytes)
{
    std::filesystem::path path = SandboxFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
    return path;
}

#endif
