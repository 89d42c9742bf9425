#ifndef THEME_METRIC_H
#define THEME_METRIC_H

// Typed theme metrics: each object names a metric (group, name), caches its
// value, and reads it again by itself after every theme or language change
// (ThemeManager::Subscribe). Per-frame code reads the cached value.
//
//   static ThemeMetric<float> TICK_EARLY( "ScreenGameplay", "TickEarlySeconds" );
//   float f = TICK_EARLY;   // asserts that a theme was loaded
//
// A metric made with bCallEachTime reads again at every GetValue, so an
// "@" Lua value follows the game state.

#include "core/global.h"
#include "core/RageTypes.h"
#include "core/RageUtil.h"
#include "themes/ActorCommands.h"
#include "themes/IThemeMetric.h"
#include "themes/LuaExpression.h"
#include "themes/ThemeManager.h"
#include <functional>
#include <map>
#include <vector>

// The theme manager reader of each value type.
namespace ThemeMetricReader
{
	void Read( const CStdString &sGroup, const CStdString &sName, bool &out );
	void Read( const CStdString &sGroup, const CStdString &sName, int &out );
	void Read( const CStdString &sGroup, const CStdString &sName, float &out );
	void Read( const CStdString &sGroup, const CStdString &sName, CStdString &out );
	void Read( const CStdString &sGroup, const CStdString &sName, RageColor &out );
	void Read( const CStdString &sGroup, const CStdString &sName, apActorCommands &out );
	void Read( const CStdString &sGroup, const CStdString &sName, LuaExpression &out );
	// Whether reading makes sense: THEME exists with a theme loaded.
	bool CanRead();
}

template<class T>
struct ThemeMetricInitial { static T Get() { return T(); } };
template<>
struct ThemeMetricInitial<RageColor> { static RageColor Get() { return RageColor( 0, 0, 0, 0 ); } };

template<class T>
class ThemeMetric: public IThemeMetric
{
public:
	ThemeMetric( const CStdString &sGroup = "", const CStdString &sName = "", bool bCallEachTime = false ):
		m_sGroup( sGroup ), m_sName( sName ), m_currentValue( ThemeMetricInitial<T>::Get() ), m_bCallEachTime( bCallEachTime )
	{
		ThemeManager::Subscribe( this );
	}
	ThemeMetric( const ThemeMetric &other ):
		IThemeMetric(), m_sGroup( other.m_sGroup ), m_sName( other.m_sName ), m_currentValue( other.m_currentValue ),
		m_bIsLoaded( other.m_bIsLoaded ), m_bCallEachTime( other.m_bCallEachTime )
	{
		ThemeManager::Subscribe( this );
	}
	// Both stay subscribed, each on its own.
	ThemeMetric &operator=( const ThemeMetric &other )
	{
		m_sGroup = other.m_sGroup;
		m_sName = other.m_sName;
		m_currentValue = other.m_currentValue;
		m_bIsLoaded = other.m_bIsLoaded;
		m_bCallEachTime = other.m_bCallEachTime;
		return *this;
	}
	~ThemeMetric() override { ThemeManager::Unsubscribe( this ); }

	void Load( const CStdString &sGroup, const CStdString &sName )
	{
		m_sGroup = sGroup;
		m_sName = sName;
		Read();
	}
	void Read() override
	{
		if( m_sName.empty() || !ThemeMetricReader::CanRead() )
			return;
		ThemeMetricReader::Read( m_sGroup, m_sName, m_currentValue );
		m_bIsLoaded = true;
	}
	const T &GetValue() const
	{
		ASSERT( m_sName != "" );
		ASSERT( m_bIsLoaded );
		if( m_bCallEachTime )
			const_cast<ThemeMetric *>( this )->Read();
		return m_currentValue;
	}
	operator const T &() const { return GetValue(); }

	const CStdString &GetGroup() const { return m_sGroup; }
	const CStdString &GetName() const { return m_sName; }
	bool IsLoaded() const { return m_bIsLoaded; }

protected:
	CStdString m_sGroup;
	CStdString m_sName;
	T m_currentValue;
	bool m_bIsLoaded = false;
	bool m_bCallEachTime = false;
};

// An integer metric used as the enumeration E.
template<class E>
class ThemeMetricEnum: public ThemeMetric<int>
{
public:
	ThemeMetricEnum( const CStdString &sGroup = "", const CStdString &sName = "" ): ThemeMetric<int>( sGroup, sName ) {}
	E GetValue() const { return (E) ThemeMetric<int>::GetValue(); }
	operator E() const { return GetValue(); }
};

// N metrics of one group, named by index (0-based); each member is
// subscribed on its own.
template<class T>
class ThemeMetric1D: public IThemeMetric
{
public:
	typedef std::function<CStdString( size_t )> NameFn;
	ThemeMetric1D( const CStdString &sGroup = "", const NameFn &fnName = NameFn(), size_t N = 0 ) { Load( sGroup, fnName, N ); }
	void Load( const CStdString &sGroup, const NameFn &fnName, size_t N )
	{
		m_aMetrics.clear();
		m_aMetrics.reserve( N );
		for( size_t i = 0; i < N; ++i )
			m_aMetrics.emplace_back( sGroup, fnName( i ) );
	}
	void Read() override
	{
		for( ThemeMetric<T> &m: m_aMetrics )
			m.Read();
	}
	const T &GetValue( size_t i ) const { return m_aMetrics.at( i ).GetValue(); }
	size_t size() const { return m_aMetrics.size(); }

private:
	std::vector<ThemeMetric<T>> m_aMetrics;
};

// N × M metrics of one group, named by (i, j).
template<class T>
class ThemeMetric2D: public IThemeMetric
{
public:
	typedef std::function<CStdString( size_t, size_t )> NameFn;
	ThemeMetric2D( const CStdString &sGroup = "", const NameFn &fnName = NameFn(), size_t N = 0, size_t M = 0 ) { Load( sGroup, fnName, N, M ); }
	void Load( const CStdString &sGroup, const NameFn &fnName, size_t N, size_t M )
	{
		m_aaMetrics.clear();
		m_aaMetrics.resize( N );
		for( size_t i = 0; i < N; ++i )
		{
			m_aaMetrics[i].reserve( M );
			for( size_t j = 0; j < M; ++j )
				m_aaMetrics[i].emplace_back( sGroup, fnName( i, j ) );
		}
	}
	void Read() override
	{
		for( auto &row: m_aaMetrics )
			for( ThemeMetric<T> &m: row )
				m.Read();
	}
	const T &GetValue( size_t i, size_t j ) const { return m_aaMetrics.at( i ).at( j ).GetValue(); }

private:
	std::vector<std::vector<ThemeMetric<T>>> m_aaMetrics;
};

// One metric per key, named from the key.
template<class T>
class ThemeMetricMap: public IThemeMetric
{
public:
	typedef std::function<CStdString( const CStdString & )> NameFn;
	ThemeMetricMap( const CStdString &sGroup = "", const NameFn &fnName = NameFn(), const std::vector<CStdString> &asKeys = {} ) { Load( sGroup, fnName, asKeys ); }
	void Load( const CStdString &sGroup, const NameFn &fnName, const std::vector<CStdString> &asKeys )
	{
		m_Metrics.clear();
		for( const CStdString &sKey: asKeys )
			m_Metrics.emplace( std::piecewise_construct, std::forward_as_tuple( sKey ), std::forward_as_tuple( sGroup, fnName( sKey ) ) );
	}
	void Read() override
	{
		for( auto &m: m_Metrics )
			m.second.Read();
	}
	// The key must be one of those loaded.
	const T &GetValue( const CStdString &sKey ) const
	{
		auto it = m_Metrics.find( sKey );
		ASSERT_M( it != m_Metrics.end(), ssprintf( "ThemeMetricMap: no key \"%s\"", sKey.c_str() ) );
		return it->second.GetValue();
	}

private:
	std::map<CStdString, ThemeMetric<T>> m_Metrics;
};

// A boolean Lua expression, evaluated at every GetValue.
template<class T> class DynamicThemeMetric;
template<>
class DynamicThemeMetric<bool>: public IThemeMetric
{
public:
	DynamicThemeMetric( const CStdString &sGroup = "", const CStdString &sName = "" );
	DynamicThemeMetric( const DynamicThemeMetric &other );
	DynamicThemeMetric &operator=( const DynamicThemeMetric & ) = delete;
	~DynamicThemeMetric() override;
	void Load( const CStdString &sGroup, const CStdString &sName );
	void Read() override;
	bool GetValue() const;
	operator bool() const { return GetValue(); }
	bool IsLoaded() const { return m_bIsLoaded; }

private:
	CStdString m_sGroup;
	CStdString m_sName;
	mutable bool m_bValue = false;
	bool m_bIsLoaded = false;
	LuaExpression m_Expression;
};

#endif
