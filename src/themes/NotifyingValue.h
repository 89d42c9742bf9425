#ifndef NOTIFYING_VALUE_H
#define NOTIFYING_VALUE_H

// A value of the game state that broadcasts its message whenever it is set,
// also to the value it already has.

#include "themes/MessageManager.h"

template<class T>
class NotifyingValue
{
public:
	explicit NotifyingValue( Message m, const T &v = T() ): m_Message( m ), m_Value( v ) {}
	void Set( const T &v )
	{
		m_Value = v;
		if( MESSAGEMAN )
			MESSAGEMAN->Broadcast( m_Message );
	}
	const T &Get() const { return m_Value; }
	operator const T &() const { return m_Value; }
	NotifyingValue &operator=( const T &v ) { Set( v ); return *this; }

private:
	Message m_Message;
	T m_Value;
};

#endif
