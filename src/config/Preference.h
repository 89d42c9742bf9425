#ifndef PREFERENCE_H
#define PREFERENCE_H

// Named settings. Every preference registers itself in one global list when
// it is constructed, belongs to one of the two preference files that are
// written, lives in the section "Options", and broadcasts "<Name>Changed"
// when set.

#include "core/global.h"
#include <memory>
#include <type_traits>
#include <utility>

class XmlNode;

// Which file a preference is saved to.
enum PreferenceFile
{
	PREFFILE_MAIN,    // "Data/Trevalion.ini"
	PREFFILE_PROGRAM, // "Data/VornexPrefs.ini": this program's own settings
	NUM_PREFERENCE_FILES
};

// Installed by the message bus once it exists; until then a change goes
// nowhere. The argument is the message name, "<Name>Changed".
typedef void (*PreferenceChangedHook)( const CStdString &sMessage );
void SetPreferenceChangedHook( PreferenceChangedHook pHook );

class IPreference;
void BroadcastPreferenceChanged( const IPreference &pref );

class IPreference
{
public:
	IPreference( const CStdString &sName, PreferenceFile file );
	virtual ~IPreference();
	IPreference( const IPreference & ) = delete;
	IPreference &operator=( const IPreference & ) = delete;

	const CStdString &GetName() const { return m_sName; }
	PreferenceFile GetFile() const { return m_File; }
	// An operator's setting (the preference file, the command line) that a
	// theme's preference section may not change.
	void SetOperatorOnly() { m_bOperatorOnly = true; }
	bool IsOperatorOnly() const { return m_bOperatorOnly; }

	// Text forms: bool "0"/"1", int and enumerations "%d", float "%f". Text
	// that is not a number reads as 0; a number no setting can mean (not
	// finite, beyond the type's range, or a negative zero) is refused with
	// a warning naming the preference, and the default is used.
	virtual CStdString ToString() const = 0;
	// Stores the parsed value and broadcasts the change.
	void FromString( const CStdString &s ) { SetFromString( s ); BroadcastPreferenceChanged( *this ); }
	// Stores the parsed value; broadcasts only when the value changed.
	virtual void LoadFromString( const CStdString &s ) = 0;
	virtual void LoadDefault() = 0;

	// The key of this preference's name in pSection, when there is one.
	void ReadFrom( const XmlNode *pSection );
	void WriteTo( XmlNode *pSection ) const;

	// Null for an unknown name; names compare ignoring ASCII case.
	static IPreference *GetPreferenceByName( const CStdString &sName );
	// Every registered preference, in registration order.
	static const std::vector<IPreference *> &GetAll();

protected:
	virtual void SetFromString( const CStdString &s ) = 0;
	void WarnRefused( const CStdString &sText, const CStdString &sDefault ) const;

private:
	CStdString m_sName;
	PreferenceFile m_File;
	bool m_bOperatorOnly = false;
};

// Text conversions shared by every Preference<T>. FromString is false, out
// untouched, for a number the type cannot hold as a setting (see ToString).
namespace PrefConvert
{
	CStdString ToString( bool b );
	CStdString ToString( int i );
	CStdString ToString( float f );
	inline CStdString ToString( const CStdString &s ) { return s; }
	bool FromString( const CStdString &s, bool &out );
	bool FromString( const CStdString &s, int &out );
	bool FromString( const CStdString &s, float &out );
	inline bool FromString( const CStdString &s, CStdString &out ) { out = s; return true; }

	// Enumerations are stored as their number, with no range check.
	template<class E, typename std::enable_if<std::is_enum<E>::value, int>::type = 0>
	CStdString ToString( E e ) { return ToString( (int) e ); }
	template<class E, typename std::enable_if<std::is_enum<E>::value, int>::type = 0>
	bool FromString( const CStdString &s, E &out )
	{
		int i;
		if( !FromString( s, i ) )
			return false;
		out = (E) i;
		return true;
	}
}

template<class T>
class Preference: public IPreference
{
public:
	Preference( const CStdString &sName, const T &defaultValue, PreferenceFile file = PREFFILE_MAIN ):
		IPreference( sName, file ), m_currentValue( defaultValue ), m_defaultValue( defaultValue )
	{
	}

	// Values outside [lo, hi] read from text are refused as unusable
	// numbers are (a value Set directly is the caller's to check).
	void SetBounds( const T &lo, const T &hi ) { m_pBounds.reset( new std::pair<T, T>( lo, hi ) ); }

	const T &Get() const { return m_currentValue; }
	operator const T &() const { return m_currentValue; }
	const T &GetDefault() const { return m_defaultValue; }

	// Stores the value and broadcasts the change.
	void Set( const T &v )
	{
		m_currentValue = v;
		BroadcastPreferenceChanged( *this );
	}
	Preference &operator=( const T &v ) { Set( v ); return *this; }

	CStdString ToString() const override { return PrefConvert::ToString( m_currentValue ); }
	void LoadFromString( const CStdString &s ) override { SetQuietly( Parse( s ) ); }
	void LoadDefault() override { SetQuietly( m_defaultValue ); }

protected:
	void SetFromString( const CStdString &s ) override { m_currentValue = Parse( s ); }

private:
	T Parse( const CStdString &s ) const
	{
		T v;
		if( PrefConvert::FromString( s, v ) && (!m_pBounds || (m_pBounds->first <= v && v <= m_pBounds->second)) )
			return v;
		WarnRefused( s, PrefConvert::ToString( m_defaultValue ) );
		return m_defaultValue;
	}
	void SetQuietly( const T &v )
	{
		if( v == m_currentValue )
			return;
		m_currentValue = v;
		BroadcastPreferenceChanged( *this );
	}

	T m_currentValue;
	T m_defaultValue;
	std::unique_ptr<std::pair<T, T>> m_pBounds;
};

#endif
