/*
 * Finds the file of the loaded ELF object whose loadable segments cover a given address.
 * dl_iterate_phdr walks every loaded object, visitModule records the first match in a Search, and
 * ModulePathOf turns it into an absolute path, or into ExecutablePath() when the match is the
 * program itself.
 */
#include "platform/paths/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <link.h>

namespace Platform {

namespace {

struct Search {
    std::uintptr_t address = 0;
    bool found = false;
    bool isProgram = false;
    QString path;
};

int visitModule(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // Comparing the offset from start with p_memsz, rather than adding the size to start,
        // cannot overflow at the top of the address space.
        if (search->address >= start && search->address - start < segment.p_memsz) {
            search->found = true;
            // The program itself is listed first, under an empty name.
            const char* name = info->dlpi_name;
            search->isProgram = !name || !*name;
            if (!search->isProgram)
                search->path = QFile::decodeName(name);
            // A nonzero return stops the walk and becomes dl_iterate_phdr's result, so a zero
            // result means no object held the address.
            return 1;
        }
    }
    return 0;
}

} // namespace

QString ModulePathOf(const void* address)
{
    Search search;
    search.address = reinterpret_cast<std::uintptr_t>(address);
    // A null address, a walk that finds nothing or an unmatched address all give an empty string.
    if (!address || dl_iterate_phdr(visitModule, &search) == 0 || !search.found)
        return {};
    if (search.isProgram)
        return ExecutablePath();
    return QFileInfo(search.path).absoluteFilePath();
}

} // namespace Platform
