/*
 * Keeps each family's map from driver name to creating function, filled by registrations and read
 * when a driver is wanted.
 */
#include "core/global.h"
#include "arch/RageDriver.h"
#include "core/RageUtil.h"

void DriverList::Add( const CStdString &sName, CreateRageDriverFn pfn )
{
	// Made on the first Add, so registration does not depend on the order of static constructors.
	if( m_pRegistrees == nullptr )
		m_pRegistrees = new std::map<CStdString, CreateRageDriverFn, NoCaseLess>;
	// The map's comparison ignores case, so "Null" and "null" collide here.
	ASSERT_M( m_pRegistrees->find( sName ) == m_pRegistrees->end(), ssprintf( "Driver \"%s\" registered twice", sName.c_str() ) );
	(*m_pRegistrees)[sName] = pfn;
}

RageDriver *DriverList::Create( const CStdString &sName ) const
{
	if( m_pRegistrees == nullptr )
		return nullptr;
	auto it = m_pRegistrees->find( sName );
	if( it == m_pRegistrees->end() )
		return nullptr;
	return it->second();
}

std::vector<CStdString> DriverList::GetNames() const
{
	std::vector<CStdString> asNames;
	if( m_pRegistrees )
		for( const auto &r : *m_pRegistrees )
			asNames.push_back( r.first );
	return asNames;
}

DriverRegistration::DriverRegistration( DriverList &family, const CStdString &sName, CreateRageDriverFn pfn )
{
	family.Add( sName, pfn );
}
