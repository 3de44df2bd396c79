/*
 * Drives a DeviceTableView through its calls, actions, keys and mouse, and checks the state that
 * results: actions, current cell, open editors, columns, text colour and sort arrow. TEST_P cases
 * take the model and view that ViewFixture builds and run twice, with the view on the model
 * directly and behind a sorting proxy, so cell indexes passed to the view have to come from at().
 * TEST cases that need data build their own description, model and view, in an order that destroys
 * the view first. Expected cell values rest on the columns and the rows N1 to N4 of the support
 * header.
 */
#include "widgets/tests/devicetableview_support.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QToolBar>
#include <QTranslator>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace viewtest;

// Texts in menu order, with an empty string for each separator. A place in this list counts the
// separators too: 13 is "Reorder dependencies" and 18 is "Goto binding", which the translation
// test relies on. The tab splits the text from the key that a menu shows at its right edge.
const QStringList menuTexts = {"Select\tSpace", "Deselect\tSpace", "Add", "Remove", "Clear", "Fill values",
                               "Repeat values", "", "Undo", "Redo", "", "Move up", "Move down",
                               "Reorder dependencies", "", "Hide selected columns", "Show all columns",
                               "Goto template", "Goto binding"};

// Maps a separator to an empty string whatever text it holds, so one comparison covers both the
// order of the actions and where the separators stand.
QStringList actionTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QAction* action : widget.actions())
        texts.append(action->isSeparator() ? QString() : action->text());
    return texts;
}


// Counts visible editors only, because the view hides a closed editor and deletes it later, so it
// can still be found as a child for a while. isVisible() also needs the view itself on screen:
// call activate() first, or the count is 0 even with an editor open.
int visibleEditors(const QWidget& view)
{
    int count = 0;
    for (const QLineEdit* editor : view.findChildren<QLineEdit*>())
        count += editor->isVisible() ? 1 : 0;
    return count;
}

TEST(DeviceTableViewSetup, ActionsMenuAndToolBar)
{
    // No model is set, so this is the state straight after construction, before a current cell or
    // a selection narrows down the actions.
    DeviceTableView view;
    EXPECT_EQ(actionTexts(view), menuTexts);
    EXPECT_EQ(view.contextMenuPolicy(), Qt::ActionsContextMenu);
    for (const QAction* action : view.actions()) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
        EXPECT_EQ(action->parent(), &view);
    }
    ASSERT_NE(view.tableToolBar(), nullptr);
    EXPECT_EQ(view.tableToolBar()->windowTitle(), "Table");
    EXPECT_EQ(view.tableToolBar()->actions(),
              (QList<QAction*>{actionNamed(view, "Add"), actionNamed(view, "Remove")}));
    EXPECT_FALSE(actionNamed(view, "Add")->icon().isNull());
    EXPECT_FALSE(actionNamed(view, "Remove")->icon().isNull());

    EXPECT_EQ(actionNamed(view, "Add")->shortcut(), QKeySequence(Qt::Key_Insert));
    // WidgetShortcut fires only while the view itself has focus, so Insert pressed in an open cell
    // editor adds no row. Remove, Undo and Redo below also fire while a child of the view, such as
    // an editor, has focus.
    EXPECT_EQ(actionNamed(view, "Add")->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_EQ(actionNamed(view, "Goto binding")->shortcut(), QKeySequence("Ctrl+Shift+T"));
    for (const char* text : {"Remove", "Undo", "Redo"})
        EXPECT_EQ(actionNamed(view, text)->shortcutContext(), Qt::WidgetWithChildrenShortcut) << text;

    EXPECT_TRUE(view.verticalHeader()->isHidden());
    // 18 pixels unless the style's fonts need more.
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), qMax(18, view.verticalHeader()->minimumSectionSize()));
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_TRUE(view.isSortingEnabled());
    EXPECT_TRUE(view.alternatingRowColors());
}

TEST(DeviceTableViewSetup, SignalsThenSlotsThirtyMethods)
{
    const QMetaObject* meta = &DeviceTableView::staticMetaObject;
    QStringList methods;
    // methodOffset() skips what the base classes declare. The meta-object lists signals before
    // slots, each in declaration order, and a default argument yields a second, shorter entry, as
    // for highlight. Adding or removing a signal or slot therefore changes the count of 30.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods.append(QString::fromLatin1(meta->method(i).methodSignature()));
    ASSERT_EQ(methods.size(), 30) << methods.join(' ').toStdString();
    EXPECT_EQ(methods.mid(0, 6), QStringList({"setTableParamInfo(QString)", "highlight(QString,QString,QString)",
                                              "highlight(QString,QString)", "doubleClicked(QString,QString,QString)",
                                              "doubleClicked(QString,QString)", "updateActions()"}));
    EXPECT_EQ(methods.last(), "reset()");
}

TEST(DeviceTableViewSetup, CatalogueTranslatesTheTexts)
{
    // A wrong resource path gives only an empty icon at run time, so the paths are checked by
    // themselves.
    ASSERT_TRUE(QFile::exists(":/SCADA/Resources/new.png"));
    ASSERT_TRUE(QFile::exists(":/SCADA/Resources/Delete-icon.png"));
    QTranslator translator;
    ASSERT_TRUE(translator.load(":/SCADA/Sorvane.qm"));
    QCoreApplication::installTranslator(&translator);
    DeviceTableView view;
    // The texts are looked up while the view is constructed, so the translator is needed for that
    // one line only. Taking it out before the checks also leaves the other tests alone, which find
    // actions by their English text.
    QCoreApplication::removeTranslator(&translator);
    const QStringList texts = actionTexts(view);
    EXPECT_EQ(texts.at(0), QString::fromUtf8("Установить флаг\tПробел"));
    EXPECT_EQ(texts.at(1), QString::fromUtf8("Снять флаг\tПробел"));
    EXPECT_EQ(texts.at(13), QString::fromUtf8("Пересортировать зависимости"));
    EXPECT_EQ(texts.at(18), QString::fromUtf8("Перейти к привязке"));
    EXPECT_EQ(view.tableToolBar()->windowTitle(), QString::fromUtf8("Таблица"));
    // Asks the catalogue itself, which works although the translator is no longer installed.
    EXPECT_EQ(translator.translate("QObject", "Yes"), QString::fromUtf8("Да"));
}

class State : public ViewFixture
{
protected:
    QAction* action(const QString& text) const { return actionNamed(*view, text); }
};

TEST_P(State, ActionsFollowTheCurrentCellAndSelection)
{
    // One cell in the top row: there is no row above to move past, a single cell gives nothing to
    // fill, and Name is no check box column. The rows added by SetUp() leave nothing to undo.
    select(0, Name);
    EXPECT_FALSE(action("Move up")->isEnabled());
    EXPECT_TRUE(action("Move down")->isEnabled());
    EXPECT_FALSE(action("Fill values")->isEnabled());
    EXPECT_FALSE(action("Select\tSpace")->isEnabled());
    EXPECT_FALSE(action("Undo")->isEnabled());
    EXPECT_FALSE(action("Goto template")->isVisible());

    // Row 3 is the last of four, so only moving up is left. The range spans On and Fixed: two
    // cells are enough for filling and repeating, and one check box column among them is enough
    // for Select and Deselect, although Fixed is read-only.
    select(3, On, 3, Fixed);
    EXPECT_TRUE(action("Move up")->isEnabled());
    EXPECT_FALSE(action("Move down")->isEnabled());
    EXPECT_TRUE(action("Fill values")->isEnabled());
    EXPECT_TRUE(action("Repeat values")->isEnabled());
    EXPECT_TRUE(action("Select\tSpace")->isEnabled());
    EXPECT_TRUE(action("Deselect\tSpace")->isEnabled());
    EXPECT_TRUE(action("Add")->isEnabled());
    EXPECT_TRUE(action("Remove")->isEnabled());
}

TEST_P(State, RowsThatMayNotBeAddedDisableAddAndHideTheToolBar)
{
    // Set after SetUp() has handed the description to the model. No call announces the change, so
    // the flag has to be looked at again when the view is shown or a cell is selected.
    description.canInsert = false;
    view->show();
    select(1, Name);
    EXPECT_FALSE(action("Add")->isEnabled());
    // The one flag governs removing as well as adding.
    EXPECT_FALSE(action("Remove")->isEnabled());
    EXPECT_FALSE(view->tableToolBar()->isVisible());
}

TEST_P(State, ActionsFollowRowsAddedAndRemovedElsewhere)
{
    select(3, Name);
    EXPECT_FALSE(action("Move down")->isEnabled());
    // Neither the current cell nor the selection changes from here on, so the actions can follow
    // only if the view reacts to the model's own row changes. With row 4 added, row 3 has a
    // neighbour to move past; once that is gone, row 3 is last again.
    addRow();
    EXPECT_TRUE(action("Move down")->isEnabled());
    model->removeRows(4, 1);
    EXPECT_FALSE(action("Move down")->isEnabled());
}

TEST_P(State, CurrentCellTellsItsInfoText)
{
    // The fixture leaves no current cell, so going to row 2 is one change and gives one signal.
    // The expected text is the desc of the name column in tableYaml.
    QSignalSpy info(view.get(), &DeviceTableView::setTableParamInfo);
    view->setCurrentIndex(at(2, Name));
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Name of the row");
}

TEST_P(State, DoubleClickNamesTheTarget)
{
    QSignalSpy targets(view.get(), qOverload<QString, QString, QString>(&DeviceTableView::doubleClicked));
    // Emits the base class signal by hand; the qualified name is needed because DeviceTableView
    // has its own doubleClicked. The expected strings are the table's id from setIdAndTitle() and
    // the name of the row, N2, although the cell itself is in Fixed and holds f1.
    emit view->QAbstractItemView::doubleClicked(at(1, Fixed));
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets.at(0), (QList<QVariant>{"T", "N2", ""}));

    activate();
    const QPoint centre = view->visualRect(at(2, Name)).center();
    // QAbstractItemView reports a double click only on the cell that was pressed before it, so a
    // single click on the same spot comes first. The count of 2 also shows that the single click
    // alone names no target.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets.at(1), (QList<QVariant>{"T", "N3", ""}));
}

TEST_P(State, NextRowAndRightMoveTheCurrentCell)
{
    // goToNextRow() keeps the column and goToRight() keeps the row: (1, Value) leads to (2, Value)
    // and then to (2, Note).
    view->setCurrentIndex(at(1, Value));
    view->goToNextRow();
    EXPECT_EQ(view->currentIndex(), at(2, Value));
    view->goToRight();
    EXPECT_EQ(view->currentIndex(), at(2, Note));
}

// Keys not covered with their commands elsewhere.

TEST_P(State, ReturnOpensTheEditorAndIsNotPassedOn)
{
    activate();
    view->setCurrentIndex(at(1, Note));
    // Sent by hand instead of with QTest::keyClick(), because the test has to read isAccepted()
    // afterwards. An event starts out accepted; if the view ignored it, the key would travel on to
    // a parent, where Return could press a dialog's default button.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_TRUE(press.isAccepted());
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(at(1, Note)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "a.b");
}

TEST_P(State, ControlTabGoesToTheParent)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    view->setCurrentIndex(at(1, Note));
    // Ignoring the event is what lets a parent see the key, and the current cell must stay put as
    // well. The plain Right key below, sent the same way, moves from Note to Count and shows that
    // the view does handle keys here.
    QApplication::sendEvent(view.get(), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(view->currentIndex(), at(1, Note));

    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &plain);
    EXPECT_EQ(view->currentIndex(), at(1, Count));
}

TEST_P(State, ResetDropsOpenEditors)
{
    activate();
    view->setCurrentIndex(at(1, Note));
    view->edit(at(1, Note));
    // Checked first, since a count of 0 after the reset would prove nothing if no editor had
    // opened.
    ASSERT_EQ(visibleEditors(*view), 1);
    model->setTableDescription(&description); // a model reset
    EXPECT_EQ(visibleEditors(*view), 0);
    EXPECT_FALSE(view->currentIndex().isValid());
}

// Columns

TEST_P(State, DescriptionHiddenColumnsStayHidden)
{
    EXPECT_TRUE(view->isColumnHidden(Secret));
    // hideSelectedCols() works on the columns of the selection, here Value and Note. showAllCols()
    // has to bring those two back but leave out Secret, which tableYaml marks is_hidden.
    select(0, Value, 0, Note);
    view->hideSelectedCols();
    EXPECT_TRUE(view->isColumnHidden(Value));
    EXPECT_TRUE(view->isColumnHidden(Note));
    view->showAllCols();
    EXPECT_FALSE(view->isColumnHidden(Value));
    EXPECT_FALSE(view->isColumnHidden(Note));
    EXPECT_TRUE(view->isColumnHidden(Secret));
}

TEST_P(State, HiddenColumnComesBackFiftyWide)
{
    view->hideColumn(Count);
    // The resize comes while the column is hidden, and the width it ends up with on being shown is
    // 50, not that of its contents. Secret, hidden by the description, goes the same way.
    view->resizeColumnsToContentsExt();
    view->showColumn(Count);
    EXPECT_EQ(view->columnWidth(Count), 50);
    view->showColumn(Secret);
    EXPECT_EQ(view->columnWidth(Secret), 50);
}

// A model that names its hidden-column key, as one with a configuration
// node does.
class KeyedModel : public DeviceTableModel
{
public:
    QString key = "k1";
    // Answers with the key for any index. Changing the key sends no signal, so the test calls
    // restoreHiddenColumns() itself after each change.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == DeviceTableRole::hiddenColumnsKey)
            return key;
        return DeviceTableModel::data(index, role);
    }
};

TEST(DeviceTableViewColumns, HiddenColumnsAreRememberedPerKey)
{
    TableDescription description;
    readDescription(description);
    KeyedModel model;
    model.setTableDescription(&description);
    DeviceTableView view;
    view.setModel(&model);

    // Saves Count as hidden under k1. showAllCols() changes what is shown but not what was saved,
    // so restoring hides Count again.
    view.hideColumn(Count);
    view.saveHiddenColumns();
    view.showAllCols();
    EXPECT_FALSE(view.isColumnHidden(Count));
    view.restoreHiddenColumns();
    EXPECT_TRUE(view.isColumnHidden(Count));
    EXPECT_TRUE(view.isColumnHidden(Secret));

    model.key = "k2"; // never saved: only the description's hidden columns
    view.restoreHiddenColumns();
    // Restoring shows columns as well as hiding them: Count, hidden a moment ago under k1, comes
    // back for a key with nothing saved.
    EXPECT_FALSE(view.isColumnHidden(Count));
    EXPECT_TRUE(view.isColumnHidden(Secret));

    model.key.clear(); // no key: nothing remembered or restored
    view.hideColumn(Name);
    view.saveHiddenColumns();
    view.restoreHiddenColumns();
    EXPECT_TRUE(view.isColumnHidden(Name));
    // Back on k1, Name is shown and Count is hidden, so saving without a key did not write over
    // what k1 remembers.
    model.key = "k1";
    view.restoreHiddenColumns();
    EXPECT_FALSE(view.isColumnHidden(Name));
    EXPECT_TRUE(view.isColumnHidden(Count));
}

TEST(DeviceTableViewTargets, BindingIsAskedForOnlyWhenItNamesANode)
{
    TableDescription description;
    description.read(parseYaml(R"(t:
  - id: name
  - id: device_id
  - id: tag_id
)"),
                     QStringLiteral("t"), {}, {}, 0, QString());
    DeviceTableModel model;
    model.setTableDescription(&description);
    // Row 0 gets both ids and row 1 stays empty. The current cell is in the name column both
    // times, so the ids have to come from the row and not from the cell.
    model.insertRows(0, 2);
    model.setData(model.index(0, 1), "dev", Qt::EditRole);
    model.setData(model.index(0, 2), "tag", Qt::EditRole);
    DeviceTableView view;
    view.setModel(&model);
    QSignalSpy highlights(&view, &DeviceTableView::highlight);

    view.setCurrentIndex(model.index(0, 0));
    view.goToBinding();
    ASSERT_EQ(highlights.size(), 1);
    EXPECT_EQ(highlights.at(0), (QList<QVariant>{"dev", "tag", ""}));

    view.setCurrentIndex(model.index(1, 0)); // no device: nothing to show
    view.goToBinding();
    // Without a configuration node a row has no template to go to.
    view.goToTemplate();
    EXPECT_EQ(highlights.size(), 1);
}

// Undo and redo keys act on the focused view only: two views in one window
// would otherwise make them ambiguous.
TEST(DeviceTableViewShortcuts, UndoActsOnTheFocusedViewOfSeveral)
{
    TableDescription description;
    readDescription(description);
    DeviceTableModel left;
    DeviceTableModel right;
    // Declared after the models, so it is destroyed before them and takes both views with it: no
    // view outlives its model.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* leftView = new DeviceTableView(&window);
    auto* rightView = new DeviceTableView(&window);
    layout->addWidget(leftView);
    layout->addWidget(rightView);
    for (DeviceTableModel* model : {&left, &right}) {
        model->setTableDescription(&description);
        model->insertRows(0, 1);
        // Both models get the same edit, so both have something to undo and the checks can tell
        // which one reacted.
        model->setData(model->index(0, Name), "edited", Qt::EditRole);
    }
    leftView->setModel(&left);
    rightView->setModel(&right);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts are matched against the active window and the widget with focus, so the test stops
    // here if the platform does not activate the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rightView->setFocus();
    rightView->setCurrentIndex(right.index(0, Name));
    ASSERT_TRUE(actionNamed(*rightView, "Undo")->isEnabled());

    QTest::keyClick(rightView, Qt::Key_Z, Qt::ControlModifier);
    // Undo takes back one step, the edit: the row stays and its name is empty again, while the
    // left table keeps its text.
    EXPECT_EQ(right.data(right.index(0, Name), Qt::EditRole), QVariant(""));
    EXPECT_EQ(left.data(left.index(0, Name), Qt::EditRole), QVariant("edited"));
    QTest::keyClick(rightView, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(right.data(right.index(0, Name), Qt::EditRole), QVariant("edited"));
}

// Large tables: work that follows the selection's ranges and the rows in
// view, not the number of cells.

// Counts the model's answers to flags().
class FlagsCounter : public QIdentityProxyModel
{
public:
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        ++asked;
        return QIdentityProxyModel::flags(index);
    }
    // mutable because flags() is const. Repeated questions about the same cell count each time.
    mutable int asked = 0;
};

// The rows go in through table() before a view is attached. The description is declared before the
// model that gets its address, so it is destroyed after it.
struct LargeTable
{
    explicit LargeTable(int rows)
    {
        readDescription(description);
        model.setTableDescription(&description);
        for (int i = 0; i < rows; ++i)
            model.table().insertRow(-1);
    }
    TableDescription description;
    DeviceTableModel model;
};

TEST(DeviceTableViewLargeTable, SelectingEverythingAsksPerColumnNotPerCell)
{
    LargeTable table(2000);
    FlagsCounter counter;
    counter.setSourceModel(&table.model);
    DeviceTableView view;
    view.setModel(&counter);
    view.setCurrentIndex(counter.index(0, Name));
    // Attaching the model and setting the current cell may ask for flags too; counting starts here
    // so that only Ctrl+A is measured.
    counter.asked = 0;
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    // The whole table has to be one range. The limit of 100 below leaves room for several
    // questions per column, but not for one per row.
    ASSERT_EQ(view.selectionModel()->selection().size(), 1);
    EXPECT_TRUE(actionNamed(view, "Fill values")->isEnabled());
    EXPECT_TRUE(actionNamed(view, "Select\tSpace")->isEnabled());
    // The whole table is 2000 x 7 cells; its one range has 7 columns.
    EXPECT_LT(counter.asked, 100);
    view.setModel(nullptr);
}

TEST(DeviceTableViewLargeTable, ColumnsFitTheFirstRowsNotEveryRow)
{
    LargeTable table(1000);
    DeviceTableModel& model = table.model;
    const QString longText(200, QLatin1Char('w'));
    // The same 200 letters go into row 0 of one column and row 600 of another, so the row alone
    // decides which column grows. Asking for less than half the text's width in Name leaves room
    // for its header and margins.
    model.setData(model.index(0, Note), longText);
    model.setData(model.index(600, Name), longText);
    DeviceTableView view;
    view.setModel(&model);
    view.resizeColumnsToContentsExt();
    const int longWidth = view.fontMetrics().horizontalAdvance(longText);
    EXPECT_GE(view.columnWidth(Note), longWidth) << "a long text at the top widens its column";
    EXPECT_LT(view.columnWidth(Name), longWidth / 2) << "one far below does not";
}

// Read-only cells

// The darkest grey of a cell as drawn: the colour of its text.
int darkestGray(const QImage& picture, const QRect& cell)
{
    // Greys run from 0, black, to 255, white, so the search starts at white and sinks. It finds
    // the text only if the background and the grid are lighter. bottom() and right() are the last
    // pixels inside the cell, hence <=. A hidden column has an empty rectangle and gives 255.
    int darkest = 255;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    }
    return darkest;
}

TEST_P(State, ReadOnlyCellsKeepTheTextColour)
{
    view->resize(800, 200);
    view->resizeColumnsToContentsExt();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Selection colours and a focus frame would hide the plain text colour, so both go before the
    // picture is taken.
    view->selectionModel()->clear();
    view->clearFocus();
    const QImage picture = view->viewport()->grab().toImage();
    const int text = qGray(view->palette().color(QPalette::Active, QPalette::Text).rgb());
    const int disabled = qGray(view->palette().color(QPalette::Disabled, QPalette::Text).rgb());
    // The two greys need some distance, or the halfway test below could not tell them apart. With
    // text at 0 and disabled text at 120, for example, a read-only cell has to stay below 60.
    ASSERT_GT(disabled - text, 60) << "the style must tell disabled text apart";
    // Rows 0 and 1 cover both background colours of the alternating rows. The margin of 25 allows
    // for different letters, such as f0 against a.b, being smoothed differently.
    for (int row = 0; row < 2; ++row) {
        const int readOnly = darkestGray(picture, view->visualRect(at(row, Fixed)));
        const int editable = darkestGray(picture, view->visualRect(at(row, Note)));
        EXPECT_LE(std::abs(readOnly - editable), 25) << "row " << row;
        EXPECT_LT(readOnly, (text + disabled) / 2) << "row " << row;
    }
}

// Sorting

// The names as the view shows them, top to bottom.
QStringList shownNames(const QAbstractItemModel& model)
{
    // Reads through the model given to the view, so behind a sorted proxy the list has the sorted
    // order; names() in the fixture reads the stored order instead.
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.index(row, Name).data().toString());
    return list;
}

void clickHeader(QHeaderView* header, int section)
{
    // The section's position is in viewport coordinates, scrolling included, which is why the
    // viewport gets the click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

TEST_P(State, HeaderShowsAnOrderOnlyWhenRowsAreSorted)
{
    // The stored order c, a, d, b is neither ascending nor descending, so a sort in either
    // direction shows up in the list.
    model->setData(model->index(0, Name), "c");
    model->setData(model->index(1, Name), "a");
    model->setData(model->index(2, Name), "d");
    model->setData(model->index(3, Name), "b");
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QHeaderView* header = view->horizontalHeader();
    const bool shown = header->isSortIndicatorShown();
    // An indicator can be switched on and still point to no section, with section -1; then no
    // arrow is drawn. Both forms count as unsorted.
    EXPECT_TRUE(!shown || header->sortIndicatorSection() < 0) << "no arrow before a sort";
    EXPECT_EQ(shownNames(*viewModel()), QStringList({"c", "a", "d", "b"}));

    clickHeader(header, Name);
    if (GetParam()) {
        // The proxy sorts; the arrow says how.
        EXPECT_EQ(shownNames(*viewModel()), QStringList({"a", "b", "c", "d"}));
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), int(Name));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // A second click on the same section turns the order round.
        clickHeader(header, Name);
        EXPECT_EQ(shownNames(*viewModel()), QStringList({"d", "c", "b", "a"}));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    } else {
        // The table keeps its stored order: no arrow, the click selects
        // the column as in a plain table view.
        EXPECT_EQ(shownNames(*viewModel()), QStringList({"c", "a", "d", "b"}));
        EXPECT_FALSE(header->isSortIndicatorShown());
        EXPECT_TRUE(view->selectionModel()->isColumnSelected(Name, QModelIndex()));
    }
}

TEST_P(State, ArrowFollowsAProxySortedBeforehand)
{
    // Sorted before the view gets it. The view has to take the column and the order from the proxy
    // and leave its sort alone, which the check of sortColumn() confirms.
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(model.get());
    sorted.sort(Count, Qt::DescendingOrder);
    view->setModel(&sorted);
    EXPECT_TRUE(view->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(view->horizontalHeader()->sortIndicatorSection(), int(Count));
    EXPECT_EQ(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(sorted.sortColumn(), int(Count));
    // The local proxy is destroyed before the fixture's view, so the view has to let go of it
    // first.
    view->setModel(nullptr);
}

// Bool() supplies false and true, and viewKind names the two runs Direct and Proxy.
INSTANTIATE_TEST_SUITE_P(View, State, ::testing::Bool(), viewKind);

} // namespace
