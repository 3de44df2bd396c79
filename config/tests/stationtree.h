/*
 * Builds a tree in memory from nothing but the three counts. The values come from the loop indexes
 * and a running device number, so two calls with the same counts give equal trees. Each scalar
 * passes through one small helper that attaches the declared type to it. In each map the plain
 * entries are written first and the nested container last, so a reference to that container is not
 * in use while its siblings are added.
 */
#pragma once

#include "config/document/datatree.h"

#include <QString>
#include <QVariant>

// A configuration document as the configurator saves one: stations of bays
// of devices, each device a map of parameters whose types are declared (as
// the parameter tables declare them) and whose values are held in their own
// types, with a few texts of numbers and a list of measurement channels.
// About 1.1 kB of UBJSON per device, 92 kB per station.
inline DataTree makeStationTree(int stations, int baysPerStation = 10, int devicesPerBay = 8)
{
    // The value keeps its own variant type, so the declared type can differ: pollMs holds a text
    // such as "100" and is declared "int".
    const auto typed = [](const QVariant &value, const char *type) {
        DataTree node(value);
        node.setType(QString::fromLatin1(type));
        return node;
    };
    DataTree tree;
    tree["format"] = typed(3, "int");
    tree["title"] = typed(QStringLiteral("Network configuration"), "string");
    DataTree &all = tree["stations"];
    // Runs on across bays and stations and so keeps ids unique. With the default counts, device 3
    // of bay 2 in station 1 gets 80 + 16 + 3 = 99.
    int serial = 0;
    for (int s = 0; s < stations; ++s) {
        DataTree &station = all[QStringLiteral("station_%1").arg(s)];
        station["name"] = typed(QStringLiteral("Substation %1 \u00c5rhus-North").arg(s), "string");
        station["voltage"] = typed(110.0 + s % 3 * 110, "double");
        station["active"] = typed(s % 11 != 0, "bool");
        DataTree &bays = station["bays"];
        for (int b = 0; b < baysPerStation; ++b) {
            DataTree &bay = bays[QStringLiteral("bay_%1").arg(b)];
            bay["number"] = typed(b + 1, "int16");
            bay["title"] = typed(QStringLiteral("Feeder %1").arg(b + 1), "string");
            DataTree &devices = bay["devices"];
            for (int d = 0; d < devicesPerBay; ++d, ++serial) {
                DataTree device;
                device["id"] = typed(serial, "int");
                device["name"] = typed(QStringLiteral("IED %1.%2.%3").arg(s).arg(b).arg(d), "string");
                device["enabled"] = typed(serial % 5 != 0, "bool");
                // The remainder keeps the address within 1 to 247, so it fits the declared byte.
                device["address"] = typed(1 + serial % 247, "byte");
                device["port"] = typed(2404 + d, "int16");
                device["host"] = typed(QStringLiteral("10.%1.%2.%3").arg(s % 256).arg(b).arg(d + 10), "string");
                device["ctRatio"] = typed(double(400 + 100 * (d % 4)) / 5.0, "float");
                device["vtRatio"] = typed(110000.0 / 100.0, "double");
                device["pickup"] = typed(1.05 + 0.01 * (serial % 37), "double");
                device["delay"] = typed(0.25 * (1 + serial % 9), "double");
                // 5000000000 is beyond 32 bits; the LL factor makes the product 64-bit as well.
                device["serialNumber"] = typed(qint64(5000000000LL + serial * 7919LL), "int64");
                device["firmware"] = typed(QStringLiteral("%1.%2").arg(2 + serial % 3).arg(serial % 10), "string");
                device["pollMs"] = typed(QStringLiteral("%1").arg(100 * (1 + d % 5)), "int");
                device["comment"] = typed(QString(), "string");
                DataTree &channels = device["channels"];
                for (int c = 0; c < 12; ++c) {
                    DataTree channel;
                    channel["tag"] = typed(QStringLiteral("S%1B%2D%3.CH%4").arg(s).arg(b).arg(d).arg(c), "string");
                    channel["index"] = typed(c, "int");
                    channel["scale"] = typed(0.001 * (c + 1) * (serial % 13 + 1), "double");
                    // For c % 3 == 0 the product is negative zero, not plain zero.
                    channel["offset"] = typed(-0.5 * (c % 3), "float");
                    channel["archive"] = typed(c % 4 != 3, "bool");
                    channels.append(channel);
                }
                devices.append(device);
            }
        }
    }
    return tree;
}
