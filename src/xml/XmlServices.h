#pragma once

namespace quintarel::xml {

// Keeps the XML library set up for the life of the program: create it before the first window and
// let it go after the last one.
class XmlServices {
public:
    XmlServices();
    ~XmlServices();
    XmlServices(const XmlServices&) = delete;
    XmlServices& operator=(const XmlServices&) = delete;
};

} // namespace quintarel::xml
