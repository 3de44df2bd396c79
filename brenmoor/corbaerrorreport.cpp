/*
 * Rethrows the exception in flight into a ladder of handlers, each of which only builds the text,
 * so printing and returning happen in one place.
 */
#include "brenmoor/corbaerrorreport.h"

#include <omniORB4/CORBA.h>

#include <iostream>

std::string reportCurrentException(bool fatalOnFourLines)
{
    std::string text;
    try {
        // With no exception in flight a bare throw ends in std::terminate.
        throw;
    } catch (const CORBA::TRANSIENT &) {
        text = "Caught system exception TRANSIENT -- unable to contact the server.\n";
    } catch (const CORBA::SystemException &e) {
        // TRANSIENT derives from SystemException, so its handler must stay above this one.
        text = std::string("Caught a CORBA::") + e._name() + "\n";
    } catch (const CORBA::Exception &e) {
        text = std::string("Caught CORBA::Exception: ") + e._name() + "\n";
    } catch (const omniORB::fatalException &e) {
        const char *separator = fatalOnFourLines ? "\n" : "";
        text = std::string("Caught omniORB::fatalException:") + separator + "  file: " + e.file() + separator
               + "  line: " + std::to_string(e.line()) + separator + "  mesg: " + e.errmsg() + "\n";
    } catch (...) {
        text = "Unknown Exception: \n";
    }
    std::cerr << text << std::flush;
    return text;
}
