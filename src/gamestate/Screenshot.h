#ifndef SCREENSHOT_H
#define SCREENSHOT_H

// A screenshot a profile keeps: its file, the file's MD5 digest and the
// score in force when it was taken.

#include "gamestate/HighScore.h"

class XmlSink;

class Screenshot
{
public:
	CStdString sFileName; // under the profile's "Screenshots/"
	CStdString sMD5;
	HighScore highScore;

	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	void LoadFromNode( const XmlNode *pNode );
};

#endif
