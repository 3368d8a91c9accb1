#include <string.h>

/* @function Trim
 * @description Removes the spaces at both ends of a text, in place.
 * @param text: the text
 * @return text */
char* Trim(char* text);
