program palindromes;
{ Palindromic substrings of a generated 40,000-letter text, counted by
  expanding around every centre. }
var
  s: string;
  i, n, l, r, c: int;
  count: lint;
begin
  s := '';
  n := 40000;
  for i := 0 to n - 1 do
    case (i * i + i div 3) mod 3 of
      0: s := s + 'x';
      1: s := s + 'y';
      2: s := s + 'z'
    end;
  count := 0;
  for c := 0 to 2 * n - 2 do begin
    l := c div 2; r := l + c mod 2;
    while (l >= 0) and (r < n) and (s[l] = s[r]) do begin
      count := count + 1; l := l - 1; r := r + 1
    end
  end;
  writeln(count)
end.
