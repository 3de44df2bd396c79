/*
 * Runs the table editor and its model against a repository server on loopback, and checks what is
 * posted, which edits stay marked and what the view shows. An edit goes into the RemoteTable,
 * doSync posts it through the fixture's client, and the reply comes back through the event loop. A
 * test therefore calls settle between doSync and any look at the server's requests. Model
 * refreshes may come later still, on timers, which is what waitUntil and timersStop are for. Each
 * test gets a fresh server, client and set of descriptions.
 */
#include "apps/tarvelin/passworddelegate.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/remotetablefilter.h"
#include "apps/tarvelin/tableeditwidget.h"
#include "apps/tarvelin/tests/tarvelintestsupport.h"
#include "config/description/tabledescription.h"
#include "widgets/table/devicetableview.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

namespace {

using Failure = RepositoryTestServer::Failure;

class RemoteTableTest : public TarvelinTest
{
protected:
    // The editor is handed a bare pointer to the fixture's client. Tests keep it in a local
    // variable, so it is gone before the fixture destroys the client.
    std::unique_ptr<TableEditWidget> editor(const char *table)
    {
        return std::make_unique<TableEditWidget>(client.get(), tables.description(QString::fromLatin1(table)));
    }

    // Loads the editor's table and waits for the rows.
    bool load(TableEditWidget &editor, int rows)
    {
        editor.doUpdate();
        // The rows are counted once, as soon as no request is pending. A timeout and a wrong count
        // both give false.
        return settle() && editor.model()->rowCount() == rows;
    }

    // Goes from column name to field index to model column, so tests do not depend on the column
    // order. The index belongs to the source model; the view and its delegate need it mapped
    // through the proxy first.
    static QModelIndex cell(RemoteTable *model, int row, const char *column)
    {
        return model->index(row, model->columnOfField(model->columnIndex(QString::fromLatin1(column))));
    }
};

TEST_F(RemoteTableTest, UpdateFromRemoteDiscardsLocalEdits)
{
    server.addRow("users", {{"email", "a@example.com"}});
    server.addRow("users", {{"email", "b@example.com"}});
    auto users = editor("users");
    ASSERT_TRUE(load(*users, 2));
    RemoteTable *model = users->model();
    EXPECT_TRUE(model->changedIds().isEmpty()) << "a load marks nothing";
    EXPECT_EQ(model->value(1, QStringLiteral("email")).toString(), QStringLiteral("b@example.com"));

    model->setData(cell(model, 0, "email"), QStringLiteral("new@example.com"));
    model->setData(cell(model, 1, "phone"), QStringLiteral("123"));
    EXPECT_EQ(model->changedIds().size(), 2);

    ASSERT_TRUE(load(*users, 2));
    EXPECT_EQ(model->value(0, QStringLiteral("email")).toString(), QStringLiteral("a@example.com"));
    // Counted after the second load, so that the load's own requests are not taken for saves.
    const std::size_t sent = server.requests().size();
    users->doSync();
    // Read before the event loop runs again: zero here means that doSync posted nothing, not that
    // a request has already finished.
    EXPECT_EQ(client->pendingCount(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(RemoteTableTest, NewRowsAreSavedOnceAndTakeTheRepositorysIds)
{
    auto packages = editor("packages");
    RemoteTable *model = packages->model();
    packages->addItem();
    packages->addItem();
    ASSERT_EQ(model->rowCount(), 2);
    // Rows added by the editor start empty: no description defaults.
    EXPECT_TRUE(model->table().rowAt(0)->value(QStringLiteral("os")).scalar().toString().isEmpty());
    // Both rows go into a table that was never loaded, so they are rows 0 and 1 and have no
    // repository id yet.
    EXPECT_TRUE(model->table().rowAt(1)->value(QStringLiteral("arch")).scalar().toString().isEmpty());
    model->setData(cell(model, 0, "name"), QStringLiteral("tools"));

    packages->doSync();
    ASSERT_TRUE(settle());
    const auto saves = requestsOf("packages", true);
    ASSERT_EQ(saves.size(), 2u);
    // A row without a repository id is sent with id 0, which makes the answer the only source of
    // its real id.
    EXPECT_EQ(saves[0].field("id"), "0");
    // One name is "tools" and the other is empty, so joining them gives "tools" in both orders.
    // Sending the same row twice would give "toolstools" or an empty text.
    EXPECT_EQ(saves[1].field("id"), "0");
    // The two requests may reach the repository in either order.
    EXPECT_EQ(saves[0].field("name") + saves[1].field("name"), "tools");

    // The ids reach the view through the model's refresh.
    std::vector<int> ids;
    // settle only covers the requests, so the ids are polled for. The last values read stay in the
    // vector for the comparison below.
    ASSERT_TRUE(waitUntil([&] {
        ids = {model->data(cell(model, 0, "id")).toInt(), model->data(cell(model, 1, "id")).toInt()};
        return ids[0] > 0 && ids[1] > 0;
    }));
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_TRUE(model->changedIds().isEmpty()) << "ids set by replies are no edits";
    ASSERT_TRUE(timersStop(model));

    packages->doSync();
    // With both rows now holding ids and no edit marked, a second sync must not create them again.
    EXPECT_EQ(client->pendingCount(), 0);
    EXPECT_EQ(requestsOf("packages", true).size(), 2u);
}

TEST_F(RemoteTableTest, OnlyRowsKnownToTheRepositoryAreDeletedThere)
{
    const int kept = server.addRow("users", {{"email", "a@example.com"}});
    auto users = editor("users");
    ASSERT_TRUE(load(*users, 1));
    users->addItem();
    ASSERT_EQ(users->model()->rowCount(), 2);
    // The higher row goes first. Deleting row 0 first would move the new row up to 0 and leave
    // nothing at index 1.
    users->model()->deleteRow(1); // never sent
    users->model()->deleteRow(0);
    EXPECT_EQ(users->model()->rowCount(), 0);

    users->doSync();
    ASSERT_TRUE(settle());
    std::vector<std::string> deleted;
    for (const auto &request : requestsOf("users"))
        if (request.has("delete"))
            deleted.push_back(request.field("id"));
    EXPECT_EQ(deleted, std::vector<std::string>{std::to_string(kept)});
    // The added row was deleted before any sync, so it must cause neither a delete request nor a
    // save.
    EXPECT_TRUE(requestsOf("users", true).empty());
}

TEST_F(RemoteTableTest, AFailedSaveKeepsTheEditForTheNextSync)
{
    const int id = server.addRow("users", {{"email", "a@example.com"}});
    auto users = editor("users");
    ASSERT_TRUE(load(*users, 1));
    RemoteTable *model = users->model();
    model->setData(cell(model, 0, "phone"), QStringLiteral("555"));

    server.setFailure(RepositoryTestServer::Failure::Http500);
    users->doSync();
    ASSERT_TRUE(settle());
    // The failed answer must leave the row marked, since the mark is what makes the next doSync
    // send it again.
    EXPECT_TRUE(model->changedIds().contains(id));

    server.setFailure(RepositoryTestServer::Failure::None);
    users->doSync();
    ASSERT_TRUE(settle());
    const auto saves = requestsOf("users", true);
    // The server also records the request it failed, so the retry is the second save.
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].field("id"), std::to_string(id));
    EXPECT_EQ(saves[1].field("phone"), "555");
}

TEST_F(RemoteTableTest, ASaveAnswerWithoutTheRowsIdIsAFailedSave)
{
    const int id = server.addRow("users", {{"email", "a@example.com"}});
    auto users = editor("users");
    ASSERT_TRUE(load(*users, 1));
    RemoteTable *model = users->model();
    QSignalSpy messages(model, &RemoteTable::Message);

    // Successful answers that hold no row id: the whole row, then nothing.
    server.saveAnswersId = false;
    for (Failure failure : {Failure::None, Failure::CodeOneNoResult}) {
        server.setFailure(failure);
        // The second pass writes the value that is already there; the row is still marked from the
        // first pass, so it is sent again either way.
        model->setData(cell(model, 0, "phone"), QStringLiteral("555"));
        users->doSync();
        ASSERT_TRUE(settle());
        EXPECT_EQ(model->data(cell(model, 0, "id")).toInt(), id);
        EXPECT_TRUE(model->changedIds().contains(id));
    }
    // One message for each pass of the loop.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("A row of users was not saved: the answer holds no row id"));
    EXPECT_EQ(messages[0][2].toInt(), 3);

    server.setFailure(Failure::None);
    server.saveAnswersId = true;
    users->doSync();
    ASSERT_TRUE(settle());
    const auto saves = requestsOf("users", true);
    // Two refused saves from the loop and the one that succeeds.
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[2].field("id"), std::to_string(id));
    EXPECT_EQ(saves[2].field("phone"), "555");
    ASSERT_TRUE(waitUntil([&] { return model->changedIds().isEmpty(); }));
}

TEST_F(RemoteTableTest, FilterColumnBelowOneShowsEveryRow)
{
    RemoteTable model(client.get(), tables.description(QStringLiteral("users_packages")));
    for (const int user : {7, 8, 7}) {
        const DeviceTableRowPtr row = model.appendRow();
        row->setValue(QStringLiteral("user_id"), DataTree(user));
    }
    // Declared after the model, so it is destroyed before its source.
    RemoteTableFilter filter;
    filter.setSourceModel(&model);
    const struct {
        int column;
        int id;
        int rows;
    } cases[] = {{-1, 7, 3}, {0, 7, 3}, {1, 7, 2}, {1, 8, 1}, {1, 0, 0}};
    for (const auto &c : cases) {
        filter.setFilter(c.column, c.id);
        EXPECT_EQ(filter.rowCount(), c.rows) << "column " << c.column << " id " << c.id;
    }
}

TEST_F(RemoteTableTest, DetailEditorAddsRowsOnlyForAMasterRow)
{
    auto detail = editor("users_packages");
    detail->setFilterColumn(QStringLiteral("user_id"));
    EXPECT_EQ(detail->filterColumn(), 1);
    // The filter column is set but no master id is, so there is no user the new row could belong
    // to and none is added.
    detail->addItem();
    EXPECT_EQ(detail->model()->rowCount(), 0);

    detail->setFilterId(7);
    detail->addItem();
    ASSERT_EQ(detail->model()->rowCount(), 1);
    // The new row takes the filter id as its user_id; without that the proxy would hide it at
    // once.
    EXPECT_EQ(detail->model()->value(0, QStringLiteral("user_id")).toInt(), 7);
    EXPECT_EQ(detail->proxy()->rowCount(), 1);

    detail->setFilterId(8);
    EXPECT_EQ(detail->proxy()->rowCount(), 0);
}

TEST_F(RemoteTableTest, TheCurrentCellSurvivesAddDeleteAndAppliedRows)
{
    server.addRow("users", {{"email", "a@example.com"}});
    server.addRow("users", {{"email", "b@example.com"}});
    auto users = editor("users");
    ASSERT_TRUE(load(*users, 2));
    RemoteTable *model = users->model();
    DeviceTableView *view = users->view();
    view->setCurrentIndex(view->model()->index(1, 1));
    // Lets the timers left from the load run out, so that a late reset is not blamed on the steps
    // below.
    ASSERT_TRUE(timersStop(model));

    users->addItem();
    ASSERT_TRUE(timersStop(model)) << "the base's deferred reset must not fire for ever";
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));

    // Row 2 is the one just added, below the current row, so the current cell must not shift.
    model->deleteRow(2);
    ASSERT_TRUE(timersStop(model));
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));

    // Id 40 is not in the table, so the row is appended and the count goes from two to three.
    model->applyRow({{QStringLiteral("id"), 40}, {QStringLiteral("email"), QStringLiteral("c@example.com")}});
    ASSERT_TRUE(timersStop(model));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));
}

TEST_F(RemoteTableTest, PasswordsAreMaskedOnScreenButSentAsStored)
{
    server.addRow("users", {{"email", "a@example.com"}, {"password", "pw-1"}});
    auto users = editor("users");
    ASSERT_TRUE(load(*users, 1));
    RemoteTable *model = users->model();
    // The delegate works on the view's indexes, which come from the proxy.
    const QModelIndex password = users->proxy()->mapFromSource(cell(model, 0, "password"));
    const QModelIndex email = users->proxy()->mapFromSource(cell(model, 0, "email"));

    // The model hands out the plain password; masking is left to the delegate, so saves can read
    // the real value.
    EXPECT_EQ(model->data(cell(model, 0, "password")).toString(), QStringLiteral("pw-1"));
    EXPECT_EQ(users->delegate()->shownText(password), PasswordDelegate::maskText());
    EXPECT_EQ(users->delegate()->shownText(email), QStringLiteral("a@example.com"));
    EXPECT_EQ(tables.description(QStringLiteral("users"))->column(2).type, QStringLiteral("string"));

    QStyleOptionViewItem option;
    // The viewport is the parent, but the unique_ptr deletes the widget first, and a deleted child
    // leaves its parent's list, so it is not freed twice.
    std::unique_ptr<QWidget> editorWidget(
        users->delegate()->createEditor(users->view()->viewport(), option, password));
    ASSERT_TRUE(editorWidget);
    auto *line = qobject_cast<QLineEdit *>(editorWidget.get());
    // The editor may be the line edit itself or a widget that contains one.
    if (!line)
        line = editorWidget->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);

    // Editing another field still sends the whole row, password included. If the mask reached the
    // model, this save would overwrite the stored password with it.
    model->setData(cell(model, 0, "phone"), QStringLiteral("42"));
    users->doSync();
    ASSERT_TRUE(settle());
    const auto saves = requestsOf("users", true);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].field("password"), "pw-1");
}

} // namespace
