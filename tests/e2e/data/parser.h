#ifndef PARSER_H
#define PARSER_H

/* @function ParseLine
   @author&date Ada Quill, 2006-01-09
   @description Splits one line of a settings file into its key and value.
   @param line: the line, without its line end
   @param key: receives the key
   @param value: receives the value
   @return 1 when the line holds a key, 0 for a comment or a blank line
   @remark A line longer than 255 characters is cut.
*/
int ParseLine(const char* line, char* key, char* value);

#endif
