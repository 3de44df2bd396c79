program bitmix;
{ A xorshift32 generator mixed 300,000 times, folded into a running sum. }
var
  x, acc: uint32;
  i: int;
begin
  x := 2463534242; acc := 0;
  for i := 1 to 300000 do begin
    x := x xor (x shl 13);
    x := x xor (x shr 17);
    x := x xor (x shl 5);
    acc := acc xor (x and 65535);
    acc := acc + ((x shr 16) and 255)
  end;
  writeln(x mod 1000000 + acc)
end.
