#ifndef INI_FILE_H
#define INI_FILE_H

// An INI file held as a node tree: the children are the sections and each
// section's attributes are its keys, so sections and keys are kept in
// ascending byte order of their names.

#include "config/XmlFile.h"

class RageFileBasic;

class IniFile: public XmlNode
{
public:
	IniFile(): XmlNode( "IniFile" ) {}

	// Adds the file's sections and keys to what is held: a key already
	// present takes the new value, so reading several files into one object
	// merges them with the later file winning. An unreadable file leaves the
	// object as it was, logs the failure and keeps the error text.
	bool ReadFile( const CStdString &sPath );
	bool ReadFile( RageFileBasic &f );
	// The same from text already in memory.
	void ReadFromString( const CStdString &sData );
	bool WriteFile( const CStdString &sPath ) const;
	bool WriteFile( RageFileBasic &f ) const;
	// The file's text: "[section]" lines, then "key=value" lines.
	CStdString GetText() const;

	const CStdString &GetPath() const { return m_sPath; }
	const CStdString &GetError() const { return m_sError; }

	// False, output untouched, when the section or key is missing or, for
	// the numbers, when nothing parses; bool is a non-zero integer.
	bool GetValue( const CStdString &sSection, const CStdString &sKey, CStdString &sOut ) const;
	bool GetValue( const CStdString &sSection, const CStdString &sKey, int &iOut ) const;
	bool GetValue( const CStdString &sSection, const CStdString &sKey, unsigned &uOut ) const;
	bool GetValue( const CStdString &sSection, const CStdString &sKey, float &fOut ) const;
	bool GetValue( const CStdString &sSection, const CStdString &sKey, bool &bOut ) const;

	// Creates the section when missing; replaces an existing value.
	void SetValue( const CStdString &sSection, const CStdString &sKey, const CStdString &sValue );
	void SetValue( const CStdString &sSection, const CStdString &sKey, const char *szValue ) { SetValue( sSection, sKey, CStdString( szValue ) ); }
	void SetValue( const CStdString &sSection, const CStdString &sKey, int iValue );
	void SetValue( const CStdString &sSection, const CStdString &sKey, unsigned uValue );
	void SetValue( const CStdString &sSection, const CStdString &sKey, float fValue );
	void SetValue( const CStdString &sSection, const CStdString &sKey, bool bValue );

	bool DeleteKey( const CStdString &sSection, const CStdString &sKey );
	bool DeleteSection( const CStdString &sSection );
	// False, nothing changed, when the new name exists or the old one does not.
	bool RenameSection( const CStdString &sOld, const CStdString &sNew );

private:
	XmlNode *GetOrCreateSection( const CStdString &sSection );

	CStdString m_sPath;
	mutable CStdString m_sError;
};

#endif
