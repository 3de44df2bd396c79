// Running the compiled module and saving it as bytecode.

#include "script/frontend/driver/scriptcompiler.h"

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "script/frontend/driver/scriptcompilerdata.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <QSaveFile>

#include <iostream>
#include <sstream>
#include <vector>

bool ScriptCompiler::prepareRun(bool registerBuiltins, std::ostream* trace, std::ostream* output, std::ostream* error)
{
    ScriptMachine& m = *d->machine;
    m.traceStream = trace;
    m.outputStream = output;
    m.errorStream = error;
    m.traceFlags = static_cast<std::uint32_t>(d->options);
    if (d->options & TraceToStdoutOption) {
        m.traceStream = &std::cout;
        m.outputStream = &std::cout;
        d->instructionLimit = 1000;
    }
    if (registerBuiltins)
        StandardLibrary::registerBuiltins(&m);
    // The code is complete: its block gives back the room the compile's
    // joins left, before the decoded copy is made beside it.
    m.instructions.shrink_to_fit();
    const bool linked = m.link();
    // A run stopped at the instruction limit goes on where it stopped: its
    // statics keep the values the first part wrote.
    const bool midRun = m.runState() == 1 && m.executedCount() > 0;
    if (registerBuiltins && !midRun)
        m.allocateStatics();
    return linked;
}

bool ScriptCompiler::run(bool registerBuiltins)
{
    std::ostringstream trace;
    std::ostringstream output;
    std::ostringstream error;
    ScriptMachine& m = *d->machine;
    const bool linked = prepareRun(registerBuiltins, &trace, &output, &error);
    m.instructionLimit = d->instructionLimit;
    if (linked)
        m.run();
    d->trace = QByteArray::fromStdString(trace.str());
    d->output = QByteArray::fromStdString(output.str());
    d->error = QByteArray::fromStdString(error.str());
    m.traceStream = nullptr;
    m.outputStream = nullptr;
    m.errorStream = nullptr;
    return linked && d->error.isEmpty();
}

bool ScriptCompiler::isFinished() const
{
    return d->machine->runState() != 1;
}

QByteArray ScriptCompiler::output(int kind) const
{
    switch (kind) {
    case ErrorOutput:
        return d->error;
    case StandardOutput:
        return d->output;
    case TraceOutput:
        return d->trace;
    default:
        return QByteArray();
    }
}

QByteArray ScriptCompiler::bytecode() const
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    d->machine->writeToByteStream(stream);
    return QByteArray(bytes.data(), static_cast<int>(buffer.size()));
}

bool ScriptCompiler::saveBytecode(const QString& fileName) const
{
    if (!d->machine)
        return false;
    const QByteArray bytes = bytecode();
    // Written aside and renamed, so a failed write keeps the old module.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
