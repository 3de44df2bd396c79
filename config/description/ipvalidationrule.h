#pragma once

#include <QString>

class DataTree;

// Names the address and port columns whose pair must be unique.
struct IpValidationRule
{
    QString addressField; // "field_ip"
    QString portField;    // "field_port"
    bool master = false;

    void read(const DataTree& item);
};
