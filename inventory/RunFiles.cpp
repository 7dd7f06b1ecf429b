#include "RunFiles.h"

#include <cmath>
#include <utility>

namespace {

double share(qsizetype done, qsizetype total)
{
    return std::round(double(done) / double(total) * 10000.0) / 10000.0;
}

} // namespace

std::vector<RunFile> listRunFiles(const files::FolderIndex& folder, const QString& computerName)
{
    std::vector<RunFile> files;
    std::vector<const files::FileEntry*> originals;
    if (computerName.isEmpty())
        originals = folder.withSuffix(QStringLiteral(".org"));
    else if (files::isSafeFileStem(computerName)) {
        if (const files::FileEntry* entry = folder.find(computerName + QStringLiteral(".org")))
            originals.push_back(entry);
    }
    auto add = [&](const files::FileEntry& entry, int confId, qsizetype done, qsizetype total) {
        files.push_back(RunFile{entry.name, folder.pathOf(entry), confId, share(done, total), {}});
    };
    const qsizetype count = qsizetype(originals.size());
    for (qsizetype i = 0; i < count; ++i)
        add(*originals[size_t(i)], 0, i + 1, count);
    for (qsizetype i = 0; i < count; ++i) {
        const files::FileEntry* current = folder.find(originals[size_t(i)]->name.chopped(3) + QStringLiteral("inf"));
        add(current ? *current : *originals[size_t(i)], 1, i + 1, count);
        if (!current) {
            files[size_t(i)].servesCurrent = true;
            files.back().original = size_t(i);
        }
    }
    std::vector<std::pair<const files::FileEntry*, QString>> personals;
    for (const files::FileEntry* original : originals) {
        const QString base = original->name.chopped(3);
        if (const files::FileEntry* personal = folder.find(base + QStringLiteral("pnf")))
            personals.emplace_back(personal, base.chopped(1));
    }
    const qsizetype personalCount = qsizetype(personals.size());
    for (qsizetype i = 0; i < personalCount; ++i) {
        add(*personals[size_t(i)].first, 2, i + 1, personalCount);
        // Keyed by the name the listing built, not by the letter case of the .pnf on disk.
        files.back().computer = personals[size_t(i)].second;
    }
    return files;
}
