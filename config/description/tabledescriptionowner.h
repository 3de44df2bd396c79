#pragma once

class TableDescription;

// Whoever builds descriptions for its own use (the configuration tree node)
// hears of each description made on its behalf.
class TableDescriptionOwner
{
public:
    virtual ~TableDescriptionOwner() = default;
    virtual void descriptionCreated(TableDescription* description) = 0;
};
