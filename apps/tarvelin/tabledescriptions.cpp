/*
 * Loads the document once, then builds a table's description on the first request for its name and
 * returns that same object afterwards.
 */
#include "apps/tarvelin/tabledescriptions.h"

#include "config/description/tabledescription.h"

const QString TableDescriptions::resourcePath = QStringLiteral(":/Tarvelin/tables.yaml");

TableDescriptions::TableDescriptions(const QString &path)
{
    m_loaded = m_document.load(path, QStringLiteral("extensionGuess"));
}

// Defined here, where TableDescription is complete, as unique_ptr needs that to delete it.
TableDescriptions::~TableDescriptions() = default;

TableDescription *TableDescriptions::description(const QString &name)
{
    auto found = m_descriptions.find(name);
    if (found != m_descriptions.end())
        return found->second.get();
    auto description = std::make_unique<TableDescription>();
    description->read(m_document, name, {}, {}, 0, QString());
    description->name = name;
    description->title = m_document.value(QStringLiteral("titles")).value(name).scalar().toString();
    description->setKeyColumns({QStringLiteral("id")});
    // Taken before the move below empties description; the map then owns the object.
    TableDescription *result = description.get();
    m_descriptions.emplace(name, std::move(description));
    return result;
}
