# Warning flags shared by the library, the stand-ins and the tests.
set(VYN_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
