// Opening, selecting, closing and re-reading the open Datapack files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "app/TUI_DataSheet.h"
#include "app/TUI_Viewer.h"
#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibStatus.h"

namespace AppCore
{

static bool ReadAt(int fd, uint64_t* value, uint64_t offset)
{
    return ::pread(fd, value, 8, off_t(offset)) == 8;
}

const char* FileRefusalText(FileRefusal why)
{
    switch (why)
    {
        case FileRefusal::NotRegularFile:
            return "not a regular file";
        case FileRefusal::CannotOpen:
            return "it cannot be opened";
        case FileRefusal::NotDatapack:
            return "not a Datapack file";
        case FileRefusal::ReadFailed:
            return "reading it failed part-way";
        case FileRefusal::Damaged:
            return "its records are damaged";
        case FileRefusal::OutOfMemory:
            return "not enough memory";
        default:
            return "";
    }
}

static FileRefusal ReadImage(const std::filesystem::path& path, FileImage& image)
{
    // Only regular files are opened: opening a device can act on it. The open is non-blocking
    // and checked again, so a path swapped for a FIFO in between cannot hold the program.
    struct stat st = {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    int fd = exists && S_ISREG(st.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        printf("Failed to open file: %s\n", path.c_str());
        fflush(stdout);
        if (fd >= 0) ::close(fd);
        return exists && (fd >= 0 || !S_ISREG(st.st_mode)) ? FileRefusal::NotRegularFile
                                                           : FileRefusal::CannotOpen;
    }
    uint64_t size = uint64_t(st.st_size);
    // A file whose last position entry does not give its size is refused before its bytes are
    // looked at: a large file dropped by mistake costs two small reads.
    uint64_t n = 0, last = 0;
    FileRefusal why = FileRefusal::None;
    if (!(size >= 16 && ReadAt(fd, &n, 0) && n <= (size - 16) / 8 && ReadAt(fd, &last, 8 * n + 8) &&
          last == size))
        why = FileRefusal::NotDatapack;
    else if (!image.Load(fd, size))
        why = errno == ENOMEM ? FileRefusal::OutOfMemory : FileRefusal::ReadFailed;
    ::close(fd);
    if (why == FileRefusal::None && !Datapack::ValidateStream(image.data, image.size))
        why = FileRefusal::NotDatapack;
    return why;
}

bool ReadDatapackImage(const std::filesystem::path& path, FileImage& image, FileRefusal* why)
{
    FileRefusal r = ReadImage(path, image);
    if (why) *why = r;
    return r == FileRefusal::None;
}

bool LoadDatapackFile(const std::filesystem::path& path, DPDetails& out, FileRefusal* why)
{
    try
    {
        FileImage image;
        if (!ReadDatapackImage(path, image, why)) return false;
        Datapack container(true);
        // Positions past the end stop the load part-way: that is a failed read, not fewer records.
        // The records only read the image; a mapping of it is read-only.
        if (!container.LoadStream(const_cast<char*>(image.data), image.size))
        {
            if (why) *why = FileRefusal::Damaged;
            return false;
        }
        // The old records view the old bytes: they go first.
        out.container = std::move(container);
        out.image = std::move(image);
        out.version++;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        if (why) *why = FileRefusal::OutOfMemory;
        return false;
    }
}

static std::string PaneName(const char* prefix, uint64_t id) { return prefix + std::to_string(id); }

static std::string ShownName(const std::filesystem::path& p)
{
    return p.filename().empty() ? p.string() : p.filename().string();
}

void AppDataIO::ShowStatus(const std::string& text)
{
    if (UILib::UILibCTX) UILib::UISetTimedStatusMessage(text, kStatusSeconds, "");
}

void AppDataIO::RefuseDrop(const std::string& reason)
{
    std::string text = "Could not open the dropped file: " + reason;
    printf("%s\n", text.c_str());
    fflush(stdout);
    ShowStatus(text);
}

bool AppDataIO::OpenDP(const std::string& pathText)
{
    std::filesystem::path p(pathText);
    for (size_t i = 0; i < files.size(); i++)
        if (files[i]->path == p)
        {
            SelectDP(int(i));
            return true;
        }

    FileRefusal why = FileRefusal::None;
    try
    {
        if (OpenNewFile(p, why)) return true;
    }
    catch (const std::bad_alloc&)
    {
        why = FileRefusal::OutOfMemory;
    }
    ShowStatus("Could not open " + ShownName(p) + ": " + FileRefusalText(why));
    return false;
}

bool AppDataIO::OpenNewFile(const std::filesystem::path& p, FileRefusal& why)
{
    auto owned = std::make_unique<DPDetails>();
    DPDetails* details = owned.get();
    details->watch.Start(p);
    if (!LoadDatapackFile(p, *details, &why)) return false;
    details->name = p.filename().string();
    details->path = p;
    std::error_code ec;
    details->time = std::filesystem::last_write_time(p, ec);
    details->id = ++openCounter;
    try
    {
        AddFilePanes(*details);
    }
    catch (const std::bad_alloc&)
    {
        RemoveFilePanes(*details);
        throw;
    }
    files.push_back(std::move(owned));
    SelectDP(int(files.size()) - 1);
    return true;
}

void AppDataIO::AddFilePanes(DPDetails& details)
{
    // The table is looked for before the listing is printed: printing lets go of the file's
    // pages as it goes, and looking for the table's keys would read them all back. A file
    // without rows is told by one key; the rest of the table is read only when it has some.
    int64_t rows = 0;
    MiniFrad probe;
    const bool table = details.container.GetInt64("NbRows", rows) && rows > 0 &&
                       probe.Load(&details.container, true) && probe.NbRows > 0;
    LayoutManager* layout = GetAppLayout();
    if (layout)
        if (DPViewer* viewer = layout->GetPTM()->AddTUI<DPViewer>(PaneName("DP", details.id)))
            viewer->Load(&details);
    // A table with rows gets its own pane and is shown first; the sheet loads its own table.
    if (table)
    {
        details.hasTable = true;
        details.viewMode = 1;
        if (layout)
            if (DataSheet* sheet = layout->GetPTM()->AddTUI<DataSheet>(PaneName("DF", details.id)))
                sheet->Load(&details);
    }
}

void AppDataIO::RemoveFilePanes(const DPDetails& details)
{
    LayoutManager* layout = GetAppLayout();
    if (!layout) return;
    if (details.hasTable) layout->GetPTM()->RemoveTUI(PaneName("DF", details.id));
    layout->GetPTM()->RemoveTUI(PaneName("DP", details.id));
}

void AppDataIO::SelectDP(int index)
{
    selected = index;
    LayoutManager* layout = GetAppLayout();
    if (index < 0 || size_t(index) >= files.size())
    {
        selected = -1;
        if (layout) layout->SetCurrentView("");
        return;
    }
    const DPDetails& d = *files[size_t(index)];
    if (layout) layout->SetCurrentView(PaneName(d.viewMode == 1 ? "DF" : "DP", d.id));
}

void AppDataIO::CloseDP(int index)
{
    if (index < 0 || size_t(index) >= files.size()) return;
    RemoveFilePanes(*files[size_t(index)]);
    files.erase(files.begin() + index);
    // The selection stays on its file; a closed selected tab hands it to its left neighbour,
    // else to the new first tab.
    if (selected > index)
        selected--;
    else if (selected == index)
        selected = index > 0 ? index - 1 : (files.empty() ? -1 : 0);
    SelectDP(selected);
}

void AppDataIO::CloseUnshowableFiles()
{
    for (size_t i = files.size(); i-- > 0;)
        if (files[i]->unshowable)
        {
            std::string name = ShownName(files[i]->path);
            CloseDP(int(i));
            ShowStatus("Closed " + name + ": not enough memory to show it");
        }
}

void AppDataIO::ReloadChangedFiles() { ReloadChangedFiles(FileWatch::Clock::now()); }

void AppDataIO::ReloadChangedFiles(FileWatch::Clock::time_point now)
{
    for (const auto& d : files)
    {
        // A file cut short under its mapping is read again even when its stamp looks the same.
        bool damaged = d->image.TakeDamage();
        if (!d->watch.Changed(d->path, now) && !damaged) continue;
        std::error_code ec;
        if (LoadDatapackFile(d->path, *d)) d->time = std::filesystem::last_write_time(d->path, ec);
    }
}

}  // namespace AppCore
