#pragma once

#include "config/description/tabledescription.h"
#include "config/tests/yamltext.h"

namespace delegatetest {

// Shaped like a package table: a tick, a name, a folder, a flag, a channel,
// a priority and a bounded ratio, plus one hidden column.
constexpr const char* packageYaml = R"(pkg:
  - id: use
    title: Use
    type: checkbox
  - id: name
    title: Name
    filter: name
  - id: path
    title: Folder
    type: dir
  - id: active
    title: Active
    type: bool
  - id: channel
    title: Channel
    type: select
    options:
      - Stable
      - Testing
      - Nightly
  - id: priority
    title: Priority
    type: int
  - id: ratio
    title: Ratio
    type: double
    min: 0
    max: 10
  - id: secret
    title: Secret
    is_hidden: true
)";

enum Column { Use, Name, Path, Active, Channel, Priority, Ratio, Secret };

inline void readDescription(TableDescription& description)
{
    description.read(parseYaml(packageYaml), QStringLiteral("pkg"), {}, {}, 0, QString());
    description.name = QStringLiteral("pkg");
}

} // namespace delegatetest
