#include "RunFiles.h"

#include "FileNames.h"
#include "LargeAllocator.h"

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
    auto add = [&](const files::FileEntry& entry, Configuration configuration, qsizetype done, qsizetype total) {
        RunFile& file = files.emplace_back();
        file.entry = &entry;
        file.share = share(done, total);
        file.configuration = configuration;
    };
    // The name of an original with another suffix of three letters, made in one buffer for them all.
    QString sibling;
    auto siblingOf = [&](const files::FileEntry& original, QStringView suffix) -> const QString& {
        sibling.truncate(0);
        sibling.append(QStringView(original.name).chopped(3)).append(suffix);
        return sibling;
    };
    const qsizetype count = qsizetype(originals.size());
    // Each personal file beside its computer's .org.
    std::vector<std::pair<const files::FileEntry*, const files::FileEntry*>> personals;
    for (const files::FileEntry* original : originals) {
        if (const files::FileEntry* personal = folder.find(siblingOf(*original, u"pnf")))
            personals.emplace_back(personal, original);
    }
    files.reserve(size_t(count) * 2 + personals.size());
    // Written at once: mapped in one call rather than a page fault per 4 KB of thousands of files.
    largememory::populate(files.data(), files.capacity() * sizeof(RunFile));
    for (qsizetype i = 0; i < count; ++i)
        add(*originals[size_t(i)], Configuration::Original, i + 1, count);
    for (qsizetype i = 0; i < count; ++i) {
        const files::FileEntry* current = folder.find(siblingOf(*originals[size_t(i)], u"inf"));
        add(current ? *current : *originals[size_t(i)], Configuration::Current, i + 1, count);
        if (!current) {
            files[size_t(i)].servesCurrent = true;
            files.back().original = std::uint32_t(i);
        }
    }
    const qsizetype personalCount = qsizetype(personals.size());
    for (qsizetype i = 0; i < personalCount; ++i) {
        add(*personals[size_t(i)].first, Configuration::Personal, i + 1, personalCount);
        // Keyed by the name the listing built, not by the letter case of the .pnf on disk.
        files.back().computerOrg = personals[size_t(i)].second;
    }
    return files;
}
