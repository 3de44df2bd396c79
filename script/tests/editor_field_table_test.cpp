#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "config/tests/treeedit_support.h"
#include "script/editor/field/expressioneditorwidget.h"
#include "script/editor/field/expressionfields.h"
#include "script/editor/window/expressiondialog.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/tests/editor_field_support.h"
#include "script/vm/standardlibrary.h"
#include "widgets/delegate/tabledelegate.h"
#include "widgets/table/devicetableview.h"

#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << " \"" << value.toString().toStdString() << '"';
}

namespace {

using namespace fieldtest;
using treeedit::addRow;
using treeedit::giveTable;

constexpr const char* tableYaml = R"(t:
  - id: name
    title: Name
  - id: expr
    title: Expression
    format: expression
  - id: dexpr
    title: Number
    type: double
    format: expression
)";

enum Column { Name, Expr, DoubleExpr };

DataTree readYaml(const char* text)
{
    DataTree tree;
    QByteArray bytes(text);
    bytes.append(2, '\0'); // the end a loaded file has
    tree.parse(bytes, QStringLiteral("yaml"));
    return tree;
}

// Variable names and types the compiler declares.
QMap<QString, QString> declared(const ScriptCompiler& compiler)
{
    QMap<QString, QString> names;
    const DataTree& variables = compiler.externalVariables();
    for (const QString& key : variables.keys())
        names.insert(key, variables.value(key).scalar().toString());
    return names;
}

// A node "dev" whose master table declares a typed, an untyped and an
// unused variable, and a table with expression cells of that node in a
// DeviceTableView with a TableDelegate.
class ExpressionCells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installExpressionFields();
        dev = node("dev");
        DeviceTable* master = giveTable(dev, 0, {"_use", "name"});
        addRow(*master, {{"_use", true}, {"name", "speed"}})->setTypeName("int32");
        addRow(*master, {{"_use", true}, {"name", "untyped"}});
        addRow(*master, {{"_use", false}, {"name", "off"}});

        description.read(readYaml(tableYaml), QStringLiteral("t"), {}, {}, 0, QString());
        description.name = QStringLiteral("t");
        model = makeModel(dev);

        view = std::make_unique<DeviceTableView>();
        view->setModel(model);
        view->setDelegate(&delegate);
        view->resize(700, 300);
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void TearDown() override
    {
        view.reset();
        models.clear();
        TableDelegate::setExpressionFieldFactory({});
    }

    ConfigurationItem* node(const QString& id)
    {
        return treetest::addNode(&base, descriptions.of(ConfigurationItem::DeviceKind), id);
    }

    DeviceTableModel* makeModel(ConfigurationItem* owner)
    {
        auto* m = new DeviceTableModel(owner);
        models.emplace_back(m);
        m->setTableDescription(&description);
        for (int i = 0; i < 2; ++i) {
            m->insertRows(i, 1);
            DataTree cells;
            cells["name"] = DataTree(QStringLiteral("r%1").arg(i));
            cells["expr"] = DataTree(QStringLiteral("speed + 1"));
            cells["dexpr"] = DataTree(QVariant(1.5));
            m->table().rowAt(i)->setValues(cells);
        }
        return m;
    }

    QModelIndex at(int row, int column) const { return model->index(row, model->columnOfField(column)); }

    // Double-clicks the cell, as a user starts editing it.
    ExpressionEditorWidget* doubleClickCell(int row, int column)
    {
        const QModelIndex index = at(row, column);
        view->setCurrentIndex(index);
        const QPoint centre = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        ExpressionEditorWidget* field = nullptr;
        for (auto* candidate : view->viewport()->findChildren<ExpressionEditorWidget*>()) {
            if (candidate->isVisible())
                field = candidate;
        }
        return field;
    }

    QWidget* editorOf(const QModelIndex& index) const
    {
        return delegate.createEditor(view->viewport(), QStyleOptionViewItem(), index);
    }

    treetest::Descriptions descriptions;
    ConfigurationItem base;
    ConfigurationItem* dev = nullptr;
    TableDescription description;
    TableDelegate delegate;
    std::vector<std::unique_ptr<DeviceTableModel>> models;
    DeviceTableModel* model = nullptr; // the first of models
    std::unique_ptr<DeviceTableView> view;
};

struct WriteBackCase
{
    Column column;
    const char* typed;
    QVariant stored;
    // The window takes the focus (the view then closes the cell editor
    // while the window runs), or the editor stays open until it returned.
    bool windowTakesFocus;
};

class ExpressionCellWriteBack : public ExpressionCells, public ::testing::WithParamInterface<WriteBackCase>
{
};

// The whole road: a double click makes the cell's field, a double click in
// the field runs the window modally on it, the window takes the focus (the
// view closes its cell editor then and asks for its delete), Ok saves, and
// the text reaches the model through the cell's commit.
TEST_P(ExpressionCellWriteBack, SavedTextReachesTheModel)
{
    const WriteBackCase& c = GetParam();
    ExpressionEditorWidget* field = doubleClickCell(1, c.column);
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->button(), nullptr);
    EXPECT_EQ(field->index, QPersistentModelIndex(at(1, c.column)));
    QPointer<ExpressionEditorWidget> alive = field;
    int closes = 0;
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor, [&closes] { ++closes; });

    bool modal = false;
    int closedWhileOpen = 0;
    auto step = whenShown("ExpressionDialog", [&](QWidget* window) {
        modal = window->isModal();
        // A window manager activates the new window; the offscreen platform
        // leaves that to the program.
        if (c.windowTakesFocus) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        closedWhileOpen = closes;
        editText(window, QString::fromLatin1(c.typed));
        invoke(window, "okClicked");
    });
    QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(step->ran);
    EXPECT_TRUE(modal) << "the window runs in expression mode";
    EXPECT_EQ(closedWhileOpen, c.windowTakesFocus ? 1 : 0)
        << "the view lets go of the cell editor when the window takes the focus";
    EXPECT_EQ(model->data(at(1, c.column), Qt::EditRole), c.stored);
    EXPECT_EQ(model->data(at(0, c.column), Qt::EditRole), c.column == Expr ? QVariant("speed + 1") : QVariant(1.5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the cell editor is closed and deleted once the window returned";
}

INSTANTIATE_TEST_SUITE_P(StringAndDouble, ExpressionCellWriteBack,
                         ::testing::Values(WriteBackCase{Expr, "speed * 2", QVariant("speed * 2"), true},
                                           WriteBackCase{DoubleExpr, "2.25", QVariant(2.25), true},
                                           WriteBackCase{Expr, "speed - 2", QVariant("speed - 2"), false}));

TEST_F(ExpressionCells, SharedCompilerHoldsTheNodesVariables)
{
    ScriptCompiler compiler;
    compiler.addExternalVariablePairs({"stale", "int8"});
    delegate.setCompiler(&compiler);
    std::unique_ptr<QWidget> editor(editorOf(at(0, Expr)));
    auto* field = qobject_cast<ExpressionEditorWidget*>(editor.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->compiler(), &compiler);
    EXPECT_FALSE(field->ownsCompiler());
    EXPECT_EQ(compiler.mode(), 2);
    EXPECT_EQ(declared(compiler),
              (QMap<QString, QString>{{"speed", "int32"}, {"untyped", "float64"}, {"_Result", "Double"}}));
    EXPECT_EQ(compiler.signatures().mapSize(), int(StandardLibrary::signatures().size()));
    EXPECT_GT(compiler.signatures().mapSize(), 0);

    // A field on a table of another node re-prepares the shared compiler.
    ConfigurationItem* other = node("other");
    addRow(*giveTable(other, 3, {"_use", "name"}), {{"_use", true}, {"name", "level"}})->setTypeName("uint8");
    DeviceTableModel* second = makeModel(other);
    std::unique_ptr<QWidget> secondEditor(editorOf(second->index(0, second->columnOfField(DoubleExpr))));
    ASSERT_NE(qobject_cast<ExpressionEditorWidget*>(secondEditor.get()), nullptr);
    EXPECT_EQ(declared(compiler), (QMap<QString, QString>{{"level", "uint8"}, {"_Result", "Double"}}));
    EXPECT_EQ(compiler.signatures().mapSize(), int(StandardLibrary::signatures().size()));
}

// Without a delegate compiler each field prepares its own the same way; an
// editor made outside a table (invalid index) declares "_Result" alone.
TEST_F(ExpressionCells, FieldsOwnCompilerIsPreparedToo)
{
    std::unique_ptr<QWidget> editor(editorOf(at(0, Expr)));
    auto* field = qobject_cast<ExpressionEditorWidget*>(editor.get());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->ownsCompiler());
    EXPECT_EQ(field->compiler()->mode(), 2);
    EXPECT_EQ(declared(*field->compiler()),
              (QMap<QString, QString>{{"speed", "int32"}, {"untyped", "float64"}, {"_Result", "Double"}}));
    EXPECT_EQ(field->compiler()->signatures().mapSize(), int(StandardLibrary::signatures().size()));

    TreeItemConfigField expression;
    expression.id = "e";
    expression.type = "string";
    expression.format = "expression";
    std::unique_ptr<QWidget> loose(delegate.createFieldEditor(view.get(), expression, QModelIndex()));
    auto* looseField = qobject_cast<ExpressionEditorWidget*>(loose.get());
    ASSERT_NE(looseField, nullptr);
    EXPECT_EQ(declared(*looseField->compiler()), (QMap<QString, QString>{{"_Result", "Double"}}));
    EXPECT_GT(looseField->compiler()->signatures().mapSize(), 0);
}

// The delegate's slot takes text only from an expression cell's field: the
// window's signal of the same name writes nothing.
TEST_F(ExpressionCells, WindowClosedIgnoresOtherSenders)
{
    std::unique_ptr<QWidget> editor(editorOf(at(0, Expr)));
    auto* field = qobject_cast<ExpressionEditorWidget*>(editor.get());
    ASSERT_NE(field, nullptr);
    field->setText("changed");
    int closes = 0;
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor, [&closes] { ++closes; });
    QObject::connect(field->dialog(), &ExpressionDialog::windowClosed, &delegate, &TableDelegate::windowClosed);
    emit field->dialog()->windowClosed();
    EXPECT_EQ(model->data(at(0, Expr), Qt::EditRole), QVariant("speed + 1"));
    EXPECT_EQ(closes, 0);

    emit field->windowClosed();
    EXPECT_EQ(model->data(at(0, Expr), Qt::EditRole), QVariant("changed"));
    EXPECT_EQ(closes, 1);
}

} // namespace
