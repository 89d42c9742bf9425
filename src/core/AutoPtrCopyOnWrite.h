#ifndef AUTO_PTR_COPY_ON_WRITE_H
#define AUTO_PTR_COPY_ON_WRITE_H

// A value held behind a shared pointer: copies of the holder share one value
// until one of them asks to write, which first gives it a copy of its own.
// Large lists that are copied often but rarely changed (a song's background
// changes, copied with every editor snapshot) cost one pointer per copy.

#include <memory>

template<class T>
class AutoPtrCopyOnWrite
{
public:
	AutoPtrCopyOnWrite(): m_p( std::make_shared<T>() ) { }
	// Takes ownership of an object made by the caller (perhaps of a derived
	// class, deleted as such once the last holder goes).
	template<class U>
	explicit AutoPtrCopyOnWrite( U *p ): m_p( p ) { }

	const T &Get() const { return *m_p; }
	const T &operator*() const { return *m_p; }
	const T *operator->() const { return m_p.get(); }

	T &GetWritable()
	{
		if( m_p.use_count() > 1 )
			m_p = std::make_shared<T>( *m_p );
		return *m_p;
	}

	// Whether two holders share one value (for tests and diagnostics).
	bool SharesWith( const AutoPtrCopyOnWrite &other ) const { return m_p == other.m_p; }

private:
	std::shared_ptr<T> m_p;
};

#endif
