// Language files come from anywhere: any bytes must parse without a crash.
#include "settings/CodePage.h"
#include "settings/LanguageTable.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *codePage : {"WINDOWS-1252", "WINDOWS-1251"}) {
        const LanguageTable table =
            LanguageTable::parse(CodePage::decodeFile(bytes, QString::fromLatin1(codePage)));
        (void)table.text(u"Error_Yes");
    }
    return 0;
}
