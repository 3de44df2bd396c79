/*
 * Checks the data the table editors are built from: the description of each table and the
 * translation catalogue compiled into the program. Descriptions are looked up by name in a
 * TableDescriptions object and compared with a list of expected sizes and titles. The catalogue is
 * asked directly and never installed, so no other test sees translated texts.
 */
#include "apps/tarvelin/tabledescriptions.h"
#include "config/description/tabledescription.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

TEST(TarvelinTables, EveryTableIsDescribed)
{
    TableDescriptions tables;
    ASSERT_TRUE(tables.isLoaded());
    const struct {
        const char *name;
        int columns;
        const char *title;
    } cases[] = {
        {"users", 6, "Пользователи"},
        {"packages", 14, "Пакеты"},
        {"files", 8, "Файлы"},
        {"users_requests", 5, "Техподдержка"},
        {"users_files", 3, "Доступ к файлам"},
        {"users_packages", 3, "Видимые пакеты"},
        {"packages_dependencies", 5, "Зависимости"},
        {"localFiles", 10, ""},
    };
    for (const auto &c : cases) {
        TableDescription *description = tables.description(QString::fromLatin1(c.name));
        EXPECT_EQ(description->columnCount(), c.columns) << c.name;
        // Titles hold Cyrillic text and must be read as UTF-8; the table names are plain ASCII, so
        // Latin-1 is enough for them.
        EXPECT_EQ(description->title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(description->name, QString::fromLatin1(c.name));
        EXPECT_EQ(description->keyColumns(), QStringList{QStringLiteral("id")});
        // Compares pointers, not contents: a second lookup must return the same object.
        EXPECT_EQ(tables.description(QString::fromLatin1(c.name)), description) << "made once";
        // localFiles has id as its key too, but is exempt from having it as a read-only first
        // column.
        if (QByteArray(c.name) != "localFiles") {
            EXPECT_EQ(description->column(0).id, QStringLiteral("id")) << c.name;
            EXPECT_FALSE(description->column(0).editable) << c.name;
        }
    }
    TableDescription *packages = tables.description(QStringLiteral("packages"));
    // The default belongs to the description only; rows added by the editor start with an empty
    // os.
    EXPECT_EQ(packages->defaultValue(QStringLiteral("os")).toString(), QStringLiteral("any"));
    EXPECT_FALSE(packages->column(packages->fieldIndex(QStringLiteral("name"))).filter.isEmpty());
}

TEST(TarvelinTables, TheCatalogueTranslatesTheWindowTexts)
{
    QTranslator catalogue;
    // Stops here on failure, since an unloaded catalogue would return an empty text for each
    // lookup below.
    ASSERT_TRUE(catalogue.load(QStringLiteral(":/Tarvelin/Tarvelin.qm")));
    // The first argument is the context, and the text is found only under that context.
    EXPECT_EQ(catalogue.translate("AdminMainWindow", "Message log"), QStringLiteral("Журнал сообщений"));
    EXPECT_EQ(catalogue.translate("TableEditWidget", "Sync changes"), QStringLiteral("Записать изменения на сервер"));
    EXPECT_EQ(catalogue.translate("FilesTableEditWidget", "Download file"), QStringLiteral("Скачать файл"));
    EXPECT_EQ(catalogue.translate("LocalFilesWidget", "Refresh local"),
              QStringLiteral("Проверить локальные версии"));
}

} // namespace
