// The built program file, read the way Windows reads it: the dialog template
// byte for byte, the language of every resource, the icon, the version block
// and the manifest, and a header and import table that start anywhere.
// BRINDLEWRIGHT_VERSION is the version in CMakeLists.txt.

#include "resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const WORD kGermanGermany = 1031;

// Brindlewright.exe in the folder of this test program, or the one that
// BRINDLEWRIGHT_EXE names: the release's checks point it at the program
// taken out of the zip. With ".com", the console program beside it.
std::string ProgramPath(const char* extension = ".exe")
{
    std::string exe;
    const char* chosen = getenv("BRINDLEWRIGHT_EXE");
    if (chosen != nullptr && chosen[0] != '\0') {
        exe = chosen;
    } else {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        std::string folder(path, length);
        exe = folder.substr(0, folder.find_last_of("\\/") + 1) + "Brindlewright.exe";
    }
    return exe.substr(0, exe.size() - 4) + extension;
}

// Both program files take every check: the window program and the console
// program, which is the same program marked for the console subsystem.
const char* const kProgramFiles[] = {".exe", ".com"};

std::string ProgramName(const ::testing::TestParamInfo<const char*>& info) { return info.param + 1; }

// The bytes of a plain dialog template, spelled out field by field.
struct TemplateBytes {
    std::vector<unsigned char> bytes;
    void Word(unsigned value)
    {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    void Dword(unsigned long value)
    {
        Word(static_cast<unsigned>(value & 0xFFFF));
        Word(static_cast<unsigned>(value >> 16));
    }
    void Text(const char* ascii)
    {
        for (const char* p = ascii; *p != '\0'; ++p)
            Word(static_cast<unsigned char>(*p));
        Word(0);
    }
    void AlignToDword()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

std::vector<unsigned char> ExpectedMainDialog()
{
    TemplateBytes t;
    t.Dword(0x80C808C0);  // popup, caption, system menu, modal frame, centred, font
    t.Dword(0);           // no extended style
    t.Word(1);            // one control
    t.Word(0), t.Word(0), t.Word(97), t.Word(29);
    t.Word(0);  // no menu
    t.Word(0);  // the default dialog class
    t.Text("Brindlewright v0.1");
    t.Word(8);
    t.Text("MS Sans Serif");
    t.AlignToDword();
    t.Dword(0x50010001);  // child, visible, tab stop, default push button
    t.Dword(0);
    t.Word(7), t.Word(7), t.Word(83), t.Word(15);
    t.Word(IDC_START_WIZARD);
    t.Word(0xFFFF), t.Word(0x0080);  // the button class
    t.Text("Start Wizard");
    t.Word(0);  // no creation data
    return t.bytes;
}

class ProgramResources : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryExA(ProgramPath(GetParam()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module_) << ProgramPath(GetParam());
    }
    void TearDown() override
    {
        if (module_ != nullptr)
            (void)FreeLibrary(module_);  // the process ends with the test anyway
    }

    // The German resource's bytes; empty when it is missing.
    std::vector<unsigned char> Resource(LPCSTR type, unsigned id) const
    {
        HRSRC found = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), kGermanGermany);
        if (found == nullptr)
            return {};
        const unsigned char* data = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
        return std::vector<unsigned char>(data, data + SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

TEST_P(ProgramResources, MainDialogIsThePlainTemplate)
{
    EXPECT_EQ(ExpectedMainDialog(), Resource(RT_DIALOG, IDD_MAIN));
}

// Every resource of the file, as "type/name/language".
BOOL CALLBACK AddLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR list)
{
    auto id = [](LPCSTR s) { return IS_INTRESOURCE(s) ? std::to_string(reinterpret_cast<ULONG_PTR>(s)) : s; };
    reinterpret_cast<std::set<std::string>*>(list)->insert(id(type) + "/" + id(name) + "/" +
                                                           std::to_string(language));
    return TRUE;
}
BOOL CALLBACK AddName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR list)
{
    return EnumResourceLanguagesA(module, type, name, AddLanguage, list);
}
BOOL CALLBACK AddType(HMODULE module, LPSTR type, LONG_PTR list)
{
    return EnumResourceNamesA(module, type, AddName, list);
}

TEST_P(ProgramResources, EveryResourceIsGerman)
{
    std::set<std::string> resources;
    ASSERT_TRUE(EnumResourceTypesA(module_, AddType, reinterpret_cast<LONG_PTR>(&resources)));
    const std::set<std::string> expected = {
        "3/1/1031", "3/2/1031",  // the two icon images
        "5/101/1031",            // the main dialog
        "14/102/1031",           // the icon group
        "16/1/1031",             // the version block
        "24/1/1031",             // the manifest
    };
    EXPECT_EQ(expected, resources);
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_P(ProgramResources, IconGroupHoldsTwoPicturesOfAPage)
{
    std::vector<unsigned char> group = Resource(RT_GROUP_ICON, IDI_APP);
    ASSERT_EQ(6u + 2 * sizeof(IconGroupEntry), group.size());
    const WORD* header = reinterpret_cast<const WORD*>(group.data());
    EXPECT_EQ(1, header[1]);  // icons, not cursors
    ASSERT_EQ(2, header[2]);
    const IconGroupEntry* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + 6);

    static const struct {
        const char* name;
        WORD bitsPerPixel;
        BYTE colours;
    } kCases[] = {
        {"true colour", 24, 0},
        {"sixteen colours", 4, 16},
    };
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = kCases[i];
        SCOPED_TRACE(c.name);
        const IconGroupEntry& entry = entries[i];
        EXPECT_EQ(32, entry.width);
        EXPECT_EQ(32, entry.height);
        EXPECT_EQ(c.colours, entry.colours);
        EXPECT_EQ(c.bitsPerPixel, entry.bitsPerPixel);

        std::vector<unsigned char> image = Resource(RT_ICON, entry.id);
        ASSERT_EQ(entry.bytes, image.size());
        const BITMAPINFOHEADER* info = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
        EXPECT_EQ(32, info->biWidth);
        EXPECT_EQ(64, info->biHeight);  // colour and mask
        EXPECT_EQ(c.bitsPerPixel, info->biBitCount);

        // The system must take it as an icon; drawn, it is a page on a clear
        // background, in more than one colour.
        HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, 32,
                                              32, LR_DEFAULTCOLOR);
        ASSERT_NE(nullptr, icon);
        ICONINFO parts;
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO want = {};
        want.bmiHeader.biSize = sizeof want.bmiHeader;
        want.bmiHeader.biWidth = 32;
        want.bmiHeader.biHeight = -32;
        want.bmiHeader.biPlanes = 1;
        want.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP canvas = CreateDIBSection(memory, &want, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(nullptr, canvas);
        HGDIOBJ old = SelectObject(memory, canvas);
        const DWORD kBackground = 0x00FF00FF;  // a colour the picture does not use
        std::fill_n(static_cast<DWORD*>(bits), 32 * 32, kBackground);
        ASSERT_TRUE(DrawIconEx(memory, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));
        GdiFlush();
        std::set<DWORD> colours;
        int covered = 0;
        for (int p = 0; p < 32 * 32; ++p) {
            DWORD pixel = static_cast<DWORD*>(bits)[p] & 0x00FFFFFF;
            colours.insert(pixel);
            covered += pixel != kBackground;
        }
        EXPECT_GE(colours.size(), 4u);     // background, outline, paper, text at least
        EXPECT_GT(covered, 32 * 32 / 3);   // a page, not a speck
        EXPECT_LT(covered, 32 * 32 * 9 / 10);  // and not a filled square
        (void)SelectObject(memory, old);   // teardown of a test: leaks end with it
        DeleteObject(canvas);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_P(ProgramResources, VersionBlockNamesTheProduct)
{
    std::vector<unsigned char> block = Resource(RT_VERSION, 1);
    ASSERT_FALSE(block.empty());
    UINT length = 0;
    void* value = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(3, sscanf(BRINDLEWRIGHT_VERSION, "%u.%u.%u", &major, &minor, &patch));
    for (DWORD high : {fixed->dwProductVersionMS, fixed->dwFileVersionMS})
        EXPECT_EQ(major << 16 | minor, high);
    for (DWORD low : {fixed->dwProductVersionLS, fixed->dwFileVersionLS})
        EXPECT_EQ(patch << 16, low);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);

    static const struct {
        const char* name;
        const char* expected;
    } kCases[] = {
        {"ProductName", "Brindlewright"},
        {"ProductVersion", BRINDLEWRIGHT_VERSION},
        {"FileVersion", BRINDLEWRIGHT_VERSION},
        {"OriginalFilename", "Brindlewright.exe"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string query = std::string("\\StringFileInfo\\040704E4\\") + c.name;
        ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), &value, &length));
        EXPECT_STREQ(c.expected, static_cast<const char*>(value));
    }
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(4u, length);
    EXPECT_EQ(kGermanGermany, static_cast<const WORD*>(value)[0]);
    EXPECT_EQ(1252, static_cast<const WORD*>(value)[1]);
}

TEST_P(ProgramResources, ManifestAsksForTheUsualSettings)
{
    std::vector<unsigned char> bytes = Resource(RT_MANIFEST, 1);
    std::string manifest(bytes.begin(), bytes.end());
    for (const char* part : {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true<"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(std::string::npos, manifest.find(part));
    }
}

// The program file's headers, read from the bytes on disk.
class ProgramFile : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        std::ifstream in(ProgramPath(GetParam()), std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes_.size(), sizeof(IMAGE_DOS_HEADER));
        const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(0);
        ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
        headers_ = At<IMAGE_NT_HEADERS32>(static_cast<size_t>(dos->e_lfanew));
        ASSERT_NE(nullptr, headers_);
    }

    template <typename T>
    const T* At(size_t offset) const
    {
        return offset + sizeof(T) <= bytes_.size() ? reinterpret_cast<const T*>(bytes_.data() + offset) : nullptr;
    }

    // File offset of an address in the loaded image; 0 when no section holds it.
    size_t OffsetOf(DWORD address) const
    {
        const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(headers_);
        for (WORD i = 0; i < headers_->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (address >= s.VirtualAddress && address < s.VirtualAddress + s.SizeOfRawData)
                return address - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    }

    std::vector<unsigned char> bytes_;
    const IMAGE_NT_HEADERS32* headers_ = nullptr;
};

TEST_P(ProgramFile, IsA32BitWindowsProgram)
{
    EXPECT_EQ(IMAGE_NT_SIGNATURE, headers_->Signature);
    EXPECT_EQ(IMAGE_FILE_MACHINE_I386, headers_->FileHeader.Machine);
    EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, headers_->OptionalHeader.Magic);
    bool console = strcmp(GetParam(), ".com") == 0;
    EXPECT_EQ(console ? IMAGE_SUBSYSTEM_WINDOWS_CUI : IMAGE_SUBSYSTEM_WINDOWS_GUI, headers_->OptionalHeader.Subsystem);
}

// The console program differs from the window program in its subsystem and
// the header's checksum of the file alone: the same code, resources and
// version block, so that one debug file serves both.
TEST_P(ProgramFile, DiffersFromTheOtherOnlyInSubsystemAndChecksum)
{
    std::ifstream in(ProgramPath(strcmp(GetParam(), ".com") == 0 ? ".exe" : ".com"), std::ios::binary);
    std::vector<unsigned char> other{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes_.size(), other.size());
    size_t optional = reinterpret_cast<const unsigned char*>(&headers_->OptionalHeader) - bytes_.data();
    size_t subsystem = optional + offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem);
    size_t checksum = optional + offsetof(IMAGE_OPTIONAL_HEADER32, CheckSum);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        bool header = (i >= subsystem && i < subsystem + 2) || (i >= checksum && i < checksum + 4);
        if (!header && bytes_[i] != other[i])
            FAIL() << "the programs differ at offset " << i;
    }
}

#if defined(NDEBUG) && defined(__MINGW32__)
// A Release build ships as it is built: symbols and debug sections go to a
// file beside it, and no link time makes two builds of one commit differ.
TEST_P(ProgramFile, CarriesNoSymbolsAndNoLinkTime)
{
    EXPECT_EQ(0u, headers_->FileHeader.TimeDateStamp);
    EXPECT_EQ(0u, headers_->FileHeader.NumberOfSymbols);
    // A name longer than eight letters is "/" and an offset into the string
    // table behind the symbols, as .eh_frame's is.
    size_t strings = headers_->FileHeader.PointerToSymbolTable + headers_->FileHeader.NumberOfSymbols * 18u;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(headers_);
    for (WORD i = 0; i < headers_->FileHeader.NumberOfSections; ++i) {
        const char* shortName = reinterpret_cast<const char*>(sections[i].Name);
        std::string name(shortName, strnlen(shortName, IMAGE_SIZEOF_SHORT_NAME));
        if (name.size() > 1 && name[0] == '/') {
            size_t at = strings + strtoul(name.c_str() + 1, nullptr, 10);
            ASSERT_LT(at, bytes_.size()) << name;
            name = reinterpret_cast<const char*>(bytes_.data() + at);
        }
        EXPECT_NE(0u, name.rfind(".debug", 0)) << name;
    }
}
#endif

TEST_P(ProgramFile, ImportsOnlySystemLibraries)
{
    // What every Windows installation carries; the C++ runtime, threads and
    // the like must be linked in. ntdll makes and renames the output files
    // relative to their held folder.
    static const std::set<std::string> kSystemLibraries = {
        "kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "comctl32.dll",
        "advapi32.dll", "shell32.dll", "msvcrt.dll", "ntdll.dll",
    };
    const IMAGE_DATA_DIRECTORY& directory = headers_->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(0u, directory.VirtualAddress);
    size_t offset = OffsetOf(directory.VirtualAddress);
    ASSERT_NE(0u, offset);

    std::set<std::string> imported;
    for (const IMAGE_IMPORT_DESCRIPTOR* d; (d = At<IMAGE_IMPORT_DESCRIPTOR>(offset)) != nullptr && d->Name != 0;
         offset += sizeof *d) {
        size_t name = OffsetOf(d->Name);
        ASSERT_NE(0u, name);
        std::string library(reinterpret_cast<const char*>(bytes_.data() + name));
        std::transform(library.begin(), library.end(), library.begin(),
                       [](unsigned char c) { return static_cast<char>(tolower(c)); });
        imported.insert(library);
    }
    // The window's DLLs are loaded on first use, which a quiet run from the
    // command line never comes to.
    for (const char* library : {"user32.dll", "comdlg32.dll", "shell32.dll"})
        EXPECT_FALSE(imported.count(library)) << library;
    for (const auto& library : imported) {
        SCOPED_TRACE(library);
        EXPECT_TRUE(kSystemLibraries.count(library) || library.rfind("api-ms-win-crt-", 0) == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(, ProgramResources, ::testing::ValuesIn(kProgramFiles), ProgramName);
INSTANTIATE_TEST_SUITE_P(, ProgramFile, ::testing::ValuesIn(kProgramFiles), ProgramName);

}  // namespace
