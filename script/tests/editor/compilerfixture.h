/*
 * Gives a test its own compiler, in-memory script and editor wired together. SetUp() leaves the
 * window unshown; activate() shows and focuses it for tests that need an active window.
 */
#pragma once

#include "script/editor/code/scriptredactor.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/tests/editor/editorfixture.h"

#include <QApplication>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

// A code editor on a real compiler in Structured-Text mode.
struct EditorOnCompiler : testing::Test
{
    ScriptCompiler compiler;
    MemoryScript script;
    // Declared last so that it is destroyed first, while the compiler and script whose addresses
    // it was given still exist.
    std::unique_ptr<ScriptRedactor> editor;

    void SetUp() override
    {
        compiler.setMode(1);
        editor = std::make_unique<ScriptRedactor>(&compiler, &script);
        editor->resize(600, 400);
    }
    void activate()
    {
        editor->show();
        QApplication::setActiveWindow(editor.get());
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    void cursorAtEndOfLine(int line)
    {
        QTextCursor c(editor->document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(c);
    }
    // The format the highlighter gave the character at column of line.
    QTextCharFormat formatAt(int line, int column)
    {
        const QTextBlock block = editor->document()->findBlockByNumber(line);
        // Stays a default format when no range covers the column; if ranges overlap, the last one
        // wins.
        QTextCharFormat found;
        for (const QTextLayout::FormatRange &r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                found = r.format;
        return found;
    }
    QStringList words() const { return editor->completionModel()->stringList(); }
};
