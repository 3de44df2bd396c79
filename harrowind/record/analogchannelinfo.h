#pragma once

#include <QByteArray>
#include <cstdint>

// One analog channel of a relay's record configuration, as the relay's
// config file describes it. Texts keep the relay's bytes unchanged.
struct AnalogChannelInfo
{
    uint16_t valueA = 0;          // kept, not used
    uint32_t scaleMultiplier = 0;
    uint16_t valueB = 0;          // kept, not used
    uint16_t valueC = 0;          // kept, not used
    uint16_t scaleDivisor = 0;
    uint16_t scaleCorrection = 0;
    QByteArray name;              // empty: channel disabled
    QByteArray phase;
    QByteArray unit;

    // The COMTRADE scale factor a = 1000 / (q + 65536) x (multiplier / divisor)
    // with q = correction / divisor (integer). A divisor of 0 gives q = 0 and
    // a = 0: the relay gave no usable scale.
    int scaleQuotient() const;
    double scaleFactor() const;
};
