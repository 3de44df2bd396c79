/*
 * Gives the Mosswick tests their common ground: file helpers, text lookups into the package model,
 * a watcher that closes message boxes, and a client talking to a local test server. Repository
 * puts packages, dependencies and files on the server through real client requests and waits for
 * each answer before it returns, so the next call can build on the last. Afterwards it reads the
 * server's request log to tell which downloads were asked for. The watcher works from a timer, so
 * it acts only while an event loop runs, a modal box's own loop included.
 */
#pragma once

#include "apps/mosswick/packagelistmodel.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/tests/clienttestsupport.h"
#include "apps/repository/testserver/repositorytestserver.h"
#include "config/description/tabledescription.h"
#include "config/document/datatree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mosswicktest {

inline QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create missing folders, so the parent path has to exist before the file is
    // opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves only this function, not the calling test, which goes on without the
    // file. Truncate makes a second write to the same path replace the old bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so a test for absence needs
    // QFileInfo::exists instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under folder, as paths relative to it, sorted.
inline QStringList filesUnder(const QString &folder)
{
    QStringList found;
    const QDir root(folder);
    std::function<void(const QString &)> walk = [&](const QString &path) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Links to folders are listed but not entered, so a link back to a parent cannot make
            // the walk endless.
            if (entry.isDir() && !entry.isSymLink()) {
                // The trailing slash tells folders from files and makes even an empty folder show
                // up when two listings are compared.
                found.append(root.relativeFilePath(entry.absoluteFilePath()) + QLatin1Char('/'));
                walk(entry.absoluteFilePath());
            } else {
                found.append(root.relativeFilePath(entry.absoluteFilePath()));
            }
        }
    };
    walk(folder);
    // The walk orders entries within one folder at a time; sorting the whole list gives the plain
    // string order that expected lists can be compared in.
    found.sort();
    return found;
}

// The package table of the program's own resources.
inline std::unique_ptr<TableDescription> packageDescription()
{
    DataTree document;
    EXPECT_TRUE(document.load(QStringLiteral(":/Mosswick/tables.yaml")));
    auto description = std::make_unique<TableDescription>();
    description->read(document, QStringLiteral("package"), {}, {}, 0, QString());
    return description;
}

inline QString cell(const DeviceTableRowPtr &row, const char *column)
{
    // The marker keeps a missing row from passing as an empty cell, which is a valid expected
    // value in several tests.
    return row ? row->value(QString::fromLatin1(column)).scalar().toString() : QStringLiteral("<no row>");
}

inline DeviceTableRowPtr rowNamed(PackageListModel &model, const QString &name)
{
    for (const DeviceTableRowPtr &row : model.table().rows())
        if (cell(row, "name") == name)
            return row;
    return DeviceTableRowPtr();
}

// Answers every message box that comes up (they are modal and would hold
// the test), remembering what each said.
class MessageBoxWatcher
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Another kind of dialog, or a box not yet visible, is left alone; the next tick looks
            // again.
            if (!box || !box->isVisible())
                return;
            // The contents are copied before done, since the box may be gone once it has closed.
            boxes.append(Box{box->windowTitle(), box->text(), box->icon()});
            box->done(QMessageBox::Ok);
        });
        m_timer.start();
    }

    QList<Box> boxes;

private:
    QTimer m_timer;
};

// The repository, filled the way the administrators' program fills it:
// package rows through the table request, files through the upload request.
class Repository
{
public:
    Repository()
    {
        client = std::make_unique<NetworkClient>(q(server.baseUrl()));
        client->setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    }

    int addPackage(const QString &name, const QString &title, bool visible = true)
    {
        Completion done;
        client->request(QStringLiteral("packages"),
                        {{QStringLiteral("name"), name},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("is_visible"), visible ? 1 : 0}},
                        done.callback());
        EXPECT_TRUE(done.wait());
        EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
        // The caller needs this id to link packages. An answer without one gives 0, as
        // QVariant::toInt does.
        return done.result.result.toMap().value(QStringLiteral("id")).toInt();
    }

    void addDependency(int packageId, int dependentId)
    {
        Completion done;
        client->request(QStringLiteral("packages_dependencies"),
                        {{QStringLiteral("source_id"), packageId}, {QStringLiteral("dependent_id"), dependentId}},
                        done.callback());
        EXPECT_TRUE(done.wait());
        EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
    }

    // Uploads bytes as fileName for the package; returns the file's id.
    int upload(const QString &packageName, const QString &version, const QString &fileName,
               const QByteArray &bytes, const QString &changelog = QString())
    {
        // The folder is deleted with its file when this function returns, so the wait for the
        // upload must stay inside it.
        QTemporaryDir folder;
        const QString path = folder.path() + QLatin1Char('/') + fileName;
        writeFile(path, bytes);
        Completion done;
        client->uploadFile(path,
                           {{QStringLiteral("package_name"), packageName},
                            {QStringLiteral("version"), version},
                            {QStringLiteral("changelog"), changelog}},
                           done.callback());
        EXPECT_TRUE(done.wait());
        EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
        return done.result.result.toMap().value(QStringLiteral("id")).toInt();
    }

    // The package list as the client hands it over.
    DataTree packageList()
    {
        Completion done;
        client->request(QStringLiteral("packageListUser"), {}, done.callback());
        EXPECT_TRUE(done.wait());
        EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
        return DataTree::fromVariant(done.result.result);
    }

    int downloadsSeen() const
    {
        int count = 0;
        // The comparison adds 1 for a download request and 0 for any other, whatever answer the
        // server gave.
        for (const auto &request : server.requests())
            count += request.field("act") == "fileDownload";
        return count;
    }

    std::vector<std::string> downloadedIds() const
    {
        std::vector<std::string> ids;
        for (const auto &request : server.requests())
            if (request.field("act") == "fileDownload")
                ids.push_back(request.field("id"));
        return ids;
    }

    // Declared before client, so it is built first, when the constructor asks for its URL, and
    // destroyed last, after the client that talks to it.
    RepositoryTestServer server;
    std::unique_ptr<NetworkClient> client;
};

} // namespace mosswicktest
